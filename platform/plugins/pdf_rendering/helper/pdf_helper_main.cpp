// morph-pdf-helper: renders PDF pages for the PDF rendering plug-in, which starts it and talks to it
// over its standard input and output (the frames of helper_frames.h carrying the calls of
// helper_calls.h). It lives in a process of its own so that a document that crashes or hangs the
// rendering library takes only this process with it. It ends when its input closes.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QCoreApplication>
#include <QPdfDocument>

#include "contracts/pdf_rendering.h"
#include "engine/codec/method_codec.h"
#include "page_encoding.h"
#include "plugins/pdf_rendering/helper_calls.h"
#include "plugins/pdf_rendering/helper_frames.h"
#include "plugins/support/arguments.h"

using namespace vellum;
using plugins::integerArgument;
using plugins::mapEntry;

namespace {

// A document that asks for more memory than this makes an allocation fail here, not the machine
// swap: a render at the pixel budget needs well under a gigabyte.
constexpr rlim_t kMemoryLimitBytes = rlim_t(4) << 30;

// Pages rendered ahead follow each other within milliseconds; a pause longer than this is the end
// of a document, or of this helper's share of it.
constexpr int kIdleBeforeTrimMs = 100;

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

// The next request; `whenIdle` runs first when none comes for a moment.
std::optional<std::vector<uint8_t>> readRequest(const std::function<void()>& whenIdle) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kIdleBeforeTrimMs) == 0) whenIdle();
    uint8_t header[4];
    if (!readAll(STDIN_FILENO, header, 4)) return std::nullopt;
    const uint32_t size = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                          uint32_t(header[3]) << 24;
    if (size > pdf_helper::kMaxFrameBytes) return std::nullopt;
    std::vector<uint8_t> payload(size);
    if (!readAll(STDIN_FILENO, payload.data(), size)) return std::nullopt;
    return payload;
}

// A reply envelope, and the rendered page that goes after it as a frame of its own.
struct Reply {
    Reply(std::vector<uint8_t> envelope, std::optional<imaging::Bytes> page = std::nullopt)
        : envelope(std::move(envelope)), page(std::move(page)) {}
    std::vector<uint8_t> envelope;
    std::optional<imaging::Bytes> page;
};

bool writeFrame(std::span<const uint8_t> payload, bool attached) {
    const std::array<uint8_t, 4> length = pdf_helper::frameHeader(payload.size(), attached);
    return writeAll(STDOUT_FILENO, length.data(), length.size()) &&
           writeAll(STDOUT_FILENO, payload.data(), payload.size());
}

class Renderer {
public:
    Reply handle(const MethodCall& call) {
        const EncodableValue& arguments = call.arguments;
        if (call.method == pdf_helper::kOpenCall) return open(arguments);
        if (call.method == pdf_helper::kPageSizeCall) return pageSize(arguments);
        if (call.method == pdf_helper::kRenderCall) return render(arguments);
        if (call.method == pdf_helper::kCloseCall) return close(arguments);
        return encodeErrorEnvelope(kBadArgumentsError, "unknown call " + call.method);
    }

    // A helper left without work for a moment gives back what it keeps for the next page, the
    // encoder's buffer and what its heap holds: the plug-in runs several, some of which render only
    // now and then (a page asked beside the ones rendered ahead), and a long document, which sooner
    // or later gives each a page, would otherwise cost that much more than a short one.
    void idle() {
        m_encoder.release();
        malloc_trim(0);
    }

private:
    std::vector<uint8_t> open(const EncodableValue& arguments) {
        const auto path = plugins::textArgument(mapEntry(arguments, pdf_helper::kPathKey));
        const auto id = integerArgument(mapEntry(arguments, pdf_helper::kDocumentKey));
        if (!path || !id)
            return encodeErrorEnvelope(kBadArgumentsError, "expected {\"path\": text, \"document\": int}");
        auto document = std::make_unique<QPdfDocument>();
        if (document->load(*path) != QPdfDocument::Error::None) {
            return encodeErrorEnvelope(kOpenFailedError,
                                       "cannot open the PDF document " + path->toStdString());
        }
        const int pageCount = document->pageCount();
        m_documents[*id] = std::move(document);
        return encodeSuccessEnvelope(
            EncodableMap{{EncodableValue(pdf_helper::kPageCountKey), EncodableValue(int32_t(pageCount))}});
    }

    // The document and page index of a call, or the error reply.
    std::variant<std::pair<QPdfDocument*, int>, std::vector<uint8_t>> page(const EncodableValue& arguments) {
        const auto id = integerArgument(mapEntry(arguments, pdf_helper::kDocumentKey));
        const auto index = integerArgument(mapEntry(arguments, pdf_helper::kIndexKey));
        if (!id || !index)
            return encodeErrorEnvelope(kBadArgumentsError, "expected {\"document\", \"index\": int}");
        const auto document = m_documents.find(*id);
        if (document == m_documents.end())
            return encodeErrorEnvelope(kUnknownDocumentError, "no such document");
        if (*index < 0 || *index >= document->second->pageCount()) {
            return encodeErrorEnvelope(kBadArgumentsError,
                                       "page " + std::to_string(*index + 1) + " is not in the document");
        }
        return std::pair{document->second.get(), int(*index)};
    }

    std::vector<uint8_t> pageSize(const EncodableValue& arguments) {
        auto found = page(arguments);
        if (auto* error = std::get_if<std::vector<uint8_t>>(&found)) return std::move(*error);
        const auto [document, index] = std::get<0>(found);
        const QSizeF points = document->pagePointSize(index);
        // The rendering library gives no size (a negative one) for a page it cannot read.
        if (points.width() < 0 || points.height() < 0)
            return encodeErrorEnvelope(kRenderFailedError,
                                       "page " + std::to_string(index + 1) + " cannot be read");
        return encodeSuccessEnvelope(EncodableList{points.width(), points.height()});
    }

    Reply render(const EncodableValue& arguments) {
        auto found = page(arguments);
        if (auto* error = std::get_if<std::vector<uint8_t>>(&found)) return std::move(*error);
        const auto [document, index] = std::get<0>(found);
        const auto width = integerArgument(mapEntry(arguments, pdf_helper::kWidthKey));
        const auto height = integerArgument(mapEntry(arguments, pdf_helper::kHeightKey));
        const auto quality = integerArgument(mapEntry(arguments, pdf_helper::kQualityKey));
        const auto format = plugins::textArgument(mapEntry(arguments, pdf_helper::kFormatKey));
        if (!width || !height || !quality || !format || *width < 1 || *height < 1 ||
            (*format != kPngFormat && *format != kJpegFormat)) {
            return encodeErrorEnvelope(kBadArgumentsError, "expected a size, a format and a quality");
        }
        if (*width * *height > kMaxRenderPixels)
            return encodeErrorEnvelope(kTooLargeError, "the render is too large");
        // Annotations with an appearance of their own (stamps, ink, shapes) are part of the page's look.
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        QImage image = document->render(index, QSize(int(*width), int(*height)), options);
        if (image.isNull() || image.format() != QImage::Format_ARGB32) {
            return encodeErrorEnvelope(kRenderFailedError, "the page could not be rendered");
        }
        return Reply{encodeSuccessEnvelope({}), *format == kPngFormat
                                                    ? m_encoder.png(std::move(image), int(*quality))
                                                    : m_encoder.jpeg(std::move(image), int(*quality))};
    }

    std::vector<uint8_t> close(const EncodableValue& arguments) {
        const auto id = integerArgument(mapEntry(arguments, pdf_helper::kDocumentKey));
        if (!id) return encodeErrorEnvelope(kBadArgumentsError, "expected {\"document\": int}");
        if (m_documents.erase(*id) == 0)
            return encodeErrorEnvelope(kUnknownDocumentError, "no such document");
        return encodeSuccessEnvelope({});
    }

    std::map<int64_t, std::unique_ptr<QPdfDocument>> m_documents;
    pdf_helper::PageEncoder m_encoder;
};

}  // namespace

int main(int argc, char** argv) {
    // Pages come one after another, mostly of one size: their buffers are taken again from the heap
    // instead of being mapped anew, and cleared by the kernel, for every page (the codec library asks
    // for a mapping of its own for each buffer of 1 MiB or more, for the program's sake). Up to
    // 128 MiB of freed memory stays in the heap for the next page; a buffer over 64 MiB (a page near
    // the pixel budget) is still a mapping of its own.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // A page of several megabytes, in pieces of the standard 64 KiB, each of which waits for the
    // plug-in to read the one before, takes dozens of turns of both processes. The larger pipe is an
    // optimisation only (the system may refuse it).
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    const rlimit memory{kMemoryLimitBytes, kMemoryLimitBytes};
    setrlimit(RLIMIT_DATA, &memory);
    QCoreApplication application(argc, argv);
    Renderer renderer;
    while (const auto request = readRequest([&renderer] { renderer.idle(); })) {
        Reply reply{{}};
        if (const auto call = decodeMethodCall(*request)) {
            try {
                reply = renderer.handle(*call);
            } catch (const std::exception& error) {
                // The codec library's refusals (a picture over its budget) and failed allocations.
                reply = encodeErrorEnvelope(kRenderFailedError, error.what());
            }
        } else {
            reply = encodeErrorEnvelope(kBadArgumentsError, "the request is not a method call");
        }
        if (!writeFrame(reply.envelope, reply.page.has_value()) ||
            (reply.page && !writeFrame(*reply.page, false)))
            return 1;
    }
    return 0;
}
