// morph-pdf-helper: renders PDF pages for the PDF rendering plug-in, which starts it and talks to it
// over its standard input and output (frames of helper_frames.h, method calls of the standard codec).
// It lives in a process of its own so that a document that crashes or hangs the rendering library
// takes only this process with it. It ends when its input closes.
//
// Calls (page indexes from 0):
//   "open"     {"path": text, "document": int}        -> {"pageCount": int}
//              (the caller names the document; a name already open is opened again)
//   "pageSize" {"document": int, "index": int}        -> [width, height] in points
//   "render"   {"document": int, "index": int, "width": int, "height": int, "format": "png"|"jpeg",
//               "quality": int}                       -> bytes
//   "close"    {"document": int}                      -> null
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <variant>

#include <QCoreApplication>
#include <QPdfDocument>

#include "contracts/pdf_rendering.h"
#include "engine/codec/method_codec.h"
#include "page_encoding.h"
#include "plugins/pdf_rendering/helper_frames.h"
#include "plugins/support/arguments.h"

using namespace vellum;
using plugins::integerArgument;
using plugins::mapEntry;

namespace {

// A document that asks for more memory than this makes an allocation fail here, not the machine
// swap: a render at the pixel budget needs well under a gigabyte.
constexpr rlim_t kMemoryLimitBytes = rlim_t(4) << 30;

bool readAll(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got, size -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put, size -= size_t(put);
    }
    return true;
}

std::optional<std::vector<uint8_t>> readRequest() {
    uint8_t header[4];
    if (!readAll(STDIN_FILENO, header, 4)) return std::nullopt;
    const uint32_t size = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                          uint32_t(header[3]) << 24;
    if (size > pdf_helper::kMaxFrameBytes) return std::nullopt;
    std::vector<uint8_t> payload(size);
    if (!readAll(STDIN_FILENO, payload.data(), size)) return std::nullopt;
    return payload;
}

class Renderer {
public:
    std::vector<uint8_t> handle(const MethodCall& call) {
        const EncodableValue& arguments = call.arguments;
        if (call.method == "open") return open(arguments);
        if (call.method == "pageSize") return pageSize(arguments);
        if (call.method == "render") return render(arguments);
        if (call.method == "close") return close(arguments);
        return encodeErrorEnvelope("bad-arguments", "unknown call " + call.method);
    }

private:
    std::vector<uint8_t> open(const EncodableValue& arguments) {
        const auto path = plugins::textArgument(mapEntry(arguments, "path"));
        const auto id = integerArgument(mapEntry(arguments, "document"));
        if (!path || !id)
            return encodeErrorEnvelope("bad-arguments", "expected {\"path\": text, \"document\": int}");
        auto document = std::make_unique<QPdfDocument>();
        if (document->load(*path) != QPdfDocument::Error::None) {
            return encodeErrorEnvelope("open-failed", "cannot open the PDF document " + path->toStdString());
        }
        const int pageCount = document->pageCount();
        m_documents[*id] = std::move(document);
        return encodeSuccessEnvelope(
            EncodableMap{{EncodableValue("pageCount"), EncodableValue(int32_t(pageCount))}});
    }

    // The document and page index of a call, or the error reply.
    std::variant<std::pair<QPdfDocument*, int>, std::vector<uint8_t>> page(const EncodableValue& arguments) {
        const auto id = integerArgument(mapEntry(arguments, "document"));
        const auto index = integerArgument(mapEntry(arguments, "index"));
        if (!id || !index)
            return encodeErrorEnvelope("bad-arguments", "expected {\"document\", \"index\": int}");
        const auto document = m_documents.find(*id);
        if (document == m_documents.end()) return encodeErrorEnvelope("unknown-document", "no such document");
        if (*index < 0 || *index >= document->second->pageCount()) {
            return encodeErrorEnvelope("bad-arguments",
                                       "page " + std::to_string(*index + 1) + " is not in the document");
        }
        return std::pair{document->second.get(), int(*index)};
    }

    std::vector<uint8_t> pageSize(const EncodableValue& arguments) {
        auto found = page(arguments);
        if (auto* error = std::get_if<std::vector<uint8_t>>(&found)) return std::move(*error);
        const auto [document, index] = std::get<0>(found);
        const QSizeF points = document->pagePointSize(index);
        return encodeSuccessEnvelope(EncodableList{points.width(), points.height()});
    }

    std::vector<uint8_t> render(const EncodableValue& arguments) {
        auto found = page(arguments);
        if (auto* error = std::get_if<std::vector<uint8_t>>(&found)) return std::move(*error);
        const auto [document, index] = std::get<0>(found);
        const auto width = integerArgument(mapEntry(arguments, "width"));
        const auto height = integerArgument(mapEntry(arguments, "height"));
        const auto quality = integerArgument(mapEntry(arguments, "quality"));
        const auto format = plugins::textArgument(mapEntry(arguments, "format"));
        if (!width || !height || !quality || !format || *width < 1 || *height < 1 ||
            (*format != "png" && *format != "jpeg")) {
            return encodeErrorEnvelope("bad-arguments", "expected a size, a format and a quality");
        }
        if (*width * *height > kMaxRenderPixels)
            return encodeErrorEnvelope("too-large", "the render is too large");
        const QImage image = document->render(index, QSize(int(*width), int(*height)));
        if (image.isNull() || image.format() != QImage::Format_ARGB32) {
            return encodeErrorEnvelope("render-failed", "the page could not be rendered");
        }
        return encodeSuccessEnvelope(*format == "png" ? pdf_helper::encodePagePng(image)
                                                      : pdf_helper::encodePageJpeg(image, int(*quality)));
    }

    std::vector<uint8_t> close(const EncodableValue& arguments) {
        const auto id = integerArgument(mapEntry(arguments, "document"));
        if (!id) return encodeErrorEnvelope("bad-arguments", "expected {\"document\": int}");
        if (m_documents.erase(*id) == 0) return encodeErrorEnvelope("unknown-document", "no such document");
        return encodeSuccessEnvelope({});
    }

    std::map<int64_t, std::unique_ptr<QPdfDocument>> m_documents;
};

}  // namespace

int main(int argc, char** argv) {
    const rlimit memory{kMemoryLimitBytes, kMemoryLimitBytes};
    setrlimit(RLIMIT_DATA, &memory);
    QCoreApplication application(argc, argv);
    Renderer renderer;
    while (const auto request = readRequest()) {
        std::vector<uint8_t> reply;
        if (const auto call = decodeMethodCall(*request)) {
            try {
                reply = renderer.handle(*call);
            } catch (const std::exception& error) {
                // The codec library's refusals (a picture over its budget) and failed allocations.
                reply = encodeErrorEnvelope("render-failed", error.what());
            }
        } else {
            reply = encodeErrorEnvelope("bad-arguments", "the request is not a method call");
        }
        const std::vector<uint8_t> framed = pdf_helper::frame(reply);
        if (!writeAll(STDOUT_FILENO, framed.data(), framed.size())) return 1;
    }
    return 0;
}
