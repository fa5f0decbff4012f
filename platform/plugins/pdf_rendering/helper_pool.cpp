#include "plugins/pdf_rendering/helper_pool.h"

#include <unistd.h>

#include <algorithm>

#include <QThread>

namespace {

// A render at the pixel budget holds its picture about three times (the rendered bitmap, the codec
// library's copy, the encoded bytes) at 4 bytes a pixel: about 1 GB.
constexpr uint64_t kMemoryPerHelper = uint64_t(1) << 30;
// Two work on one document's pages at once (read_ahead.cpp), and one more takes a call beside them
// (the preview of the next pick); each more would be a process started for nothing.
constexpr size_t kMaxHelpers = 3;

}  // namespace

HelperPool::HelperPool(size_t count, const QString& program,
                       const std::function<std::unique_ptr<CallTimer>()>& makeTimer) {
    for (size_t i = 0; i < std::max<size_t>(count, 1); ++i)
        m_helpers.push_back(std::make_unique<PdfHelperProcess>(program, makeTimer()));
}

void HelperPool::prestart() {
    for (auto& helper : m_helpers) helper->prestart();
}

PdfHelperProcess* HelperPool::idle() {
    PdfHelperProcess* stopped = nullptr;
    for (auto& helper : m_helpers) {
        if (helper->load() != 0) continue;
        if (helper->isRunning()) return helper.get();
        if (!stopped) stopped = helper.get();
    }
    return stopped;
}

size_t HelperPool::busy() const {
    return size_t(std::count_if(m_helpers.begin(), m_helpers.end(),
                                [](const auto& helper) { return helper->load() != 0; }));
}

PdfHelperProcess& HelperPool::leastLoaded() {
    if (PdfHelperProcess* free = idle()) return *free;
    return **std::min_element(m_helpers.begin(), m_helpers.end(),
                              [](const auto& a, const auto& b) { return a->load() < b->load(); });
}

size_t helperCountFor(int cores, uint64_t memoryBytes) {
    const auto byCores = size_t(std::max(cores - 1, 1));
    const auto byMemory = size_t(std::max<uint64_t>(memoryBytes / kMemoryPerHelper, 1));
    return std::min({byCores, byMemory, kMaxHelpers});
}

size_t machineHelperCount() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t memory =
        pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : kMemoryPerHelper;
    return helperCountFor(QThread::idealThreadCount(), memory);
}
