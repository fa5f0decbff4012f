#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

// The PDF rasteriser: documents opened, pages loaded and rendered to encoded PNG (transparent
// background) or JPEG (white background) bytes, by the PDF rendering plug-in. Every call starts on
// the UI thread and resumes there; the rendering itself happens in the plug-in's helper process.
// Failures throw vellum::client::MethodCallError (a damaged document, a render over the pixel
// budget, a renderer that crashed or ran past its time limit), whose message says what went wrong;
// openPdf throws FileError at once for a path that is not a regular file (a FIFO, a folder).
namespace services {

enum class RenderFormat { Png, Jpeg };

struct PdfDocument {
    int64_t id = 0;
    int pageCount = 0;
};

struct PdfPage {
    int64_t id = 0;
    double width = 0;  // PDF points
    double height = 0;
};

struct RenderedImage {
    std::vector<uint8_t> bytes;  // a whole PNG or JPEG file
    int width = 0;               // pixels, as asked for
    int height = 0;
};

class PdfRasterizer {
public:
    virtual ~PdfRasterizer() = default;

    virtual QCoro::Task<PdfDocument> openPdf(QString path);
    // `number` from 1 to the page count.
    virtual QCoro::Task<PdfPage> loadPage(PdfDocument document, int number);
    // `width` and `height` in pixels, truncated toward zero; `quality` 0 to 100 (JPEG only). Nothing
    // when the renderer gave no image.
    virtual QCoro::Task<std::optional<RenderedImage>> renderPage(PdfPage page, double width, double height,
                                                                 RenderFormat format, int quality);
    virtual QCoro::Task<> closePdfPage(PdfPage page);
    virtual QCoro::Task<> closePdf(PdfDocument document);
    // Starts the renderer's helper processes, so that the next document does not wait for them to
    // start; returns at once, and nothing is reported.
    virtual void startHelpers();

    // The installed rasteriser; the plug-in's client when none is installed.
    static PdfRasterizer& instance();
    static void setInstance(std::unique_ptr<PdfRasterizer> rasterizer);
};

}  // namespace services
