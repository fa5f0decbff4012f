#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "plugins/pdf_rendering/pdf_helper_process.h"

// The helper programs of the PDF rendering plug-in. The rendering library renders on one thread per
// process, so pages are rendered side by side in several helpers, each of which opens a document the
// first time it is given a call about it. UI thread only.
class HelperPool {
public:
    HelperPool(size_t count, const QString& program,
               const std::function<std::unique_ptr<CallTimer>()>& makeTimer);

    size_t size() const { return m_helpers.size(); }
    PdfHelperProcess& operator[](size_t i) { return *m_helpers[i]; }

    // Starts every helper that is not running.
    void prestart();
    // A helper with nothing to do, a running one first; null when all have work.
    PdfHelperProcess* idle();
    // How many helpers have work.
    size_t busy() const;
    // Where a call that is waited for goes: an idle helper, else the one with the fewest calls.
    PdfHelperProcess& leastLoaded();

private:
    std::vector<std::unique_ptr<PdfHelperProcess>> m_helpers;
};

// How many helpers a machine of `cores` processors and `memoryBytes` of memory keeps: one core is
// left to the program, which converts and writes the pages the helpers render, and each helper is
// given room for a render at the pixel budget with its copies.
size_t helperCountFor(int cores, uint64_t memoryBytes);
// The same for this machine.
size_t machineHelperCount();
