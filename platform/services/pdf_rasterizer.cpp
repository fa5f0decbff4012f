/*
 * Turns PDF document, page and render requests into method-channel calls to an external renderer
 * and reads the numbers out of its map replies. A document opens to an id and a page count, and a
 * page of it loads to an id and a size. A page renders to encoded image bytes, and pages and
 * documents are closed again by id, so callers go open, load, render, close page, close document.
 * A reply that lacks a number raises MethodCallError "bad-reply", and an empty or missing image
 * becomes nothing. Tests can install their own rasterizer in place of the standard one.
 */
#include "services/pdf_rasterizer.h"

#include "contracts/pdf_rendering.h"
#include "engine/module/method_channel.h"
#include "services/file_system.h"

using vellum::EncodableMap;
using vellum::EncodableValue;

namespace services {

namespace {

// One channel object serves every call; it is built on first use.
const vellum::client::MethodChannel& channel() {
    static const vellum::client::MethodChannel pdfRendering(kPdfRenderingChannel);
    return pdfRendering;
}

EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap values;
    for (const auto& [key, value] : entries) values.emplace(EncodableValue(key), value);
    return values;
}

// A reply that is not a map, or lacks the key, gives a shared empty value, which integer() then
// refuses.
const EncodableValue& entry(const EncodableValue& reply, const char* key) {
    static const EncodableValue none;
    const auto* values = reply.get<EncodableMap>();
    if (!values) return none;
    const auto found = values->find(EncodableValue(key));
    return found == values->end() ? none : found->second;
}

// The renderer's integers may arrive as 32- or 64-bit values; anything else is a malformed reply.
int64_t integer(const EncodableValue& value) {
    if (const auto* small = value.get<int32_t>()) return *small;
    if (const auto* large = value.get<int64_t>()) return *large;
    throw vellum::client::MethodCallError("bad-reply", "the PDF renderer's reply lacks a number", {});
}

// A whole number is taken too, so a page width of 612 sent as an integer reads as 612.0.
double real(const EncodableValue& value) {
    if (const auto* number = value.get<double>()) return *number;
    return double(integer(value));
}

std::unique_ptr<PdfRasterizer>& installed() {
    static std::unique_ptr<PdfRasterizer> rasterizer;
    return rasterizer;
}

}  // namespace

// Arguments are made before each co_await: GCC 12 mishandles temporaries inside a co_await expression.
QCoro::Task<PdfDocument> PdfRasterizer::openPdf(QString path) {
    // The renderer would wait on a FIFO until its time limit; anything but a file is refused here.
    requireRegularFile(path);
    std::string method = kOpenDocumentMethod;
    EncodableValue arguments = map({{kPathKey, path.toStdString()}});
    const EncodableValue reply = co_await channel().invokeMethod(std::move(method), std::move(arguments));
    co_return PdfDocument{integer(entry(reply, kIdKey)), int(integer(entry(reply, kPageCountKey)))};
}

QCoro::Task<PdfPage> PdfRasterizer::loadPage(PdfDocument document, int number) {
    std::string method = kOpenPageMethod;
    EncodableValue arguments = map({{kDocumentIdKey, document.id}, {kPageKey, int32_t(number)}});
    const EncodableValue reply = co_await channel().invokeMethod(std::move(method), std::move(arguments));
    co_return PdfPage{integer(entry(reply, kIdKey)), real(entry(reply, kWidthKey)),
                      real(entry(reply, kHeightKey))};
}

QCoro::Task<std::optional<RenderedImage>> PdfRasterizer::renderPage(PdfPage page, double width, double height,
                                                                    RenderFormat format, int quality) {
    // Sizes are truncated toward zero, and the same values are both sent and stored in the result:
    // 800.9 by 600.2 asks for 800 by 600.
    const auto pixelWidth = int64_t(width), pixelHeight = int64_t(height);
    std::string method = kRenderPageMethod;
    EncodableValue arguments = map({{kPageIdKey, page.id},
                                    {kWidthKey, pixelWidth},
                                    {kHeightKey, pixelHeight},
                                    {kFormatKey, format == RenderFormat::Png ? kPngFormat : kJpegFormat},
                                    {kQualityKey, int32_t(quality)}});
    EncodableValue reply = co_await channel().invokeMethod(std::move(method), std::move(arguments));
    const auto* bytes = reply.get<std::vector<uint8_t>>();
    if (!bytes || bytes->empty()) co_return std::nullopt;
    // The reply is this coroutine's own local value, so its bytes are moved out rather than
    // copied.
    co_return RenderedImage{std::move(*const_cast<std::vector<uint8_t>*>(bytes)), int(pixelWidth),
                            int(pixelHeight)};
}

QCoro::Task<> PdfRasterizer::closePdfPage(PdfPage page) {
    std::string method = kClosePageMethod;
    EncodableValue arguments = map({{kPageIdKey, page.id}});
    co_await channel().invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<> PdfRasterizer::closePdf(PdfDocument document) {
    std::string method = kCloseDocumentMethod;
    EncodableValue arguments = map({{kDocumentIdKey, document.id}});
    co_await channel().invokeMethod(std::move(method), std::move(arguments));
}

void PdfRasterizer::startHelpers() {
    // Not waited for: the call goes out at once, and its reply (or a missing plug-in) is dropped.
    channel().invokeMethod(kStartHelpersMethod);
}

PdfRasterizer& PdfRasterizer::instance() {
    static PdfRasterizer standard;
    // An installed rasterizer wins; the standard one is still constructed on the first call.
    return installed() ? *installed() : standard;
}

void PdfRasterizer::setInstance(std::unique_ptr<PdfRasterizer> rasterizer) {
    installed() = std::move(rasterizer);
}

}  // namespace services
