#pragma once

#include <functional>
#include <map>
#include <set>

#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>

#include "pdf_converters/pdf_job_services.h"

// A document the fake rasteriser knows, by path.
struct FakeDocument {
    std::vector<QSizeF> pages;    // sizes in points
    std::set<int> renderNothing;  // page numbers whose render gives no image
    bool damaged = false;         // openPdf fails
};

// Records every call as one line ("openPdf <path>", "loadPage 2", "renderPage 918 x 1188 png 80",
// "closePdfPage", "closePdf") and renders a small picture (transparent corner in PNG) whatever
// the size asked for.
class RecordingRasterizer : public services::PdfRasterizer {
public:
    QCoro::Task<services::PdfDocument> openPdf(QString path) override;
    QCoro::Task<services::PdfPage> loadPage(services::PdfDocument document, int number) override;
    QCoro::Task<std::optional<services::RenderedImage>> renderPage(services::PdfPage page, double width,
                                                                   double height,
                                                                   services::RenderFormat format,
                                                                   int quality) override;
    QCoro::Task<> closePdfPage(services::PdfPage page) override;
    QCoro::Task<> closePdf(services::PdfDocument document) override;

    std::map<QString, FakeDocument> documents;
    QStringList calls;
    std::function<void(int page)> onRender;  // runs inside each render, before it answers
    bool drawPages = false;                  // render a page-like picture at a third of the size asked for

private:
    std::map<int64_t, QString> m_open;
    int64_t m_nextId = 1;
};

// Folders in a temporary directory, a clock that stands still, a dialog that answers from a list,
// workers run at once, and messages recorded. Files are real.
class FakePdfServices : public PdfJobServices {
public:
    FakePdfServices();

    services::PdfRasterizer& rasterizer() const override { return m_rasterizer; }
    QCoro::Task<std::optional<QString>> pickPdfFile() const override;
    std::optional<QString> folder(services::KnownFolder folder) const override;
    int64_t nowMicroseconds() const override { return now; }
    void showError(QString message) const override { m_errors.append(message); }
    void console(QString line) const override { m_console.append(line); }
    QCoro::Task<std::optional<imaging::Bytes>> runPageWorker(PageWorker worker,
                                                             imaging::Bytes page) const override;
    // The real encoding, after `onEncodeZip` (once every entry of an in-memory archive is added).
    QCoro::Task<imaging::Bytes> encodeZip(archive::MemoryZip entries, int level) const override;

    RecordingRasterizer& recorder() { return m_rasterizer; }
    const QStringList& errors() const { return m_errors; }
    const QStringList& consoleLines() const { return m_console; }

    QTemporaryDir root;
    QString temporary;                                // root/tmp
    std::optional<QString> downloads;                 // root/Downloads unless changed; not made on disk
    std::vector<std::optional<QString>> pickAnswers;  // taken from the front; empty: cancelled
    bool pickFails = false;
    std::function<void()> onEncodeZip;
    int64_t now = 1700000000123456;

private:
    mutable RecordingRasterizer m_rasterizer;
    mutable QStringList m_errors;
    mutable QStringList m_console;
    mutable size_t m_picks = 0;
};
