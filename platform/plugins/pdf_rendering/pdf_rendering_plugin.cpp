#include "plugins/pdf_rendering/pdf_rendering_plugin.h"

#include <map>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include "engine/method_channel.h"
#include "plugins/support/arguments.h"

using namespace vellum;
using plugins::integerArgument;
using plugins::mapEntry;

namespace {

// Larger renders are refused rather than allocated: 16384 x 16384 is already a 1 GiB bitmap.
constexpr int64_t kMaxRenderSide = 16384;

struct OpenPage {
    int64_t documentId;
    int index;  // from 0
};

class PdfRenderingPlugin : public Plugin {
public:
    explicit PdfRenderingPlugin(BinaryMessenger* messenger) : m_channel(messenger, kPdfRenderingChannel) {
        m_channel.setMethodCallHandler(
            [this](const MethodCall& call, std::unique_ptr<MethodResult> result) { handle(call, *result); });
    }

private:
    void handle(const MethodCall& call, MethodResult& result) {
        const EncodableValue& arguments = call.arguments;
        if (call.method == "openDocument") return openDocument(arguments, result);
        if (call.method == "openPage") return openPage(arguments, result);
        if (call.method == "renderPage") return renderPage(arguments, result);
        if (call.method == "closePage") return closePage(arguments, result);
        if (call.method == "closeDocument") return closeDocument(arguments, result);
        result.notImplemented();
    }

    void openDocument(const EncodableValue& arguments, MethodResult& result) {
        const auto path = plugins::textArgument(mapEntry(arguments, "path"));
        if (!path) return result.error("bad-arguments", "expected {\"path\": text}");
        auto document = std::make_unique<QPdfDocument>();
        const QPdfDocument::Error error = document->load(*path);
        if (error != QPdfDocument::Error::None || document->pageCount() <= 0) {
            return result.error("open-failed", "cannot open the PDF document " + path->toStdString());
        }
        const int64_t id = m_nextId++;
        const int pageCount = document->pageCount();
        m_documents.emplace(id, std::move(document));
        result.success(EncodableMap{{EncodableValue("id"), EncodableValue(id)},
                                    {EncodableValue("pageCount"), EncodableValue(int32_t(pageCount))}});
    }

    void openPage(const EncodableValue& arguments, MethodResult& result) {
        const auto documentId = integerArgument(mapEntry(arguments, "documentId"));
        const auto page = integerArgument(mapEntry(arguments, "page"));
        if (!documentId || !page)
            return result.error("bad-arguments", "expected {\"documentId\": int, \"page\": int}");
        const auto document = m_documents.find(*documentId);
        if (document == m_documents.end())
            return result.error("unknown-document", "no open document with that id");
        if (*page < 1 || *page > document->second->pageCount()) {
            return result.error("bad-arguments", "page " + std::to_string(*page) + " is not in the document");
        }
        const int index = int(*page - 1);
        const QSizeF points = document->second->pagePointSize(index);
        const int64_t id = m_nextId++;
        m_pages.emplace(id, OpenPage{*documentId, index});
        result.success(EncodableMap{{EncodableValue("id"), EncodableValue(id)},
                                    {EncodableValue("width"), EncodableValue(points.width())},
                                    {EncodableValue("height"), EncodableValue(points.height())}});
    }

    void renderPage(const EncodableValue& arguments, MethodResult& result) {
        const auto pageId = integerArgument(mapEntry(arguments, "pageId"));
        const auto width = integerArgument(mapEntry(arguments, "width"));
        const auto height = integerArgument(mapEntry(arguments, "height"));
        const auto format = plugins::textArgument(mapEntry(arguments, "format")).value_or("png");
        const auto quality = mapEntry(arguments, "quality") ? integerArgument(mapEntry(arguments, "quality"))
                                                            : std::optional<int64_t>(100);
        if (!pageId || !width || !height || !quality) {
            return result.error("bad-arguments", "expected {\"pageId\", \"width\", \"height\": int}");
        }
        if (*width < 1 || *height < 1 || *width > kMaxRenderSide || *height > kMaxRenderSide) {
            return result.error("bad-arguments", "the render size must be 1 to 16384 pixels a side");
        }
        if (*quality < 0 || *quality > 100) return result.error("bad-arguments", "quality must be 0 to 100");
        if (format != "png" && format != "jpeg")
            return result.error("bad-arguments", "format must be png or jpeg");
        const auto page = m_pages.find(*pageId);
        if (page == m_pages.end()) return result.error("unknown-page", "no open page with that id");
        const auto document = m_documents.find(page->second.documentId);
        if (document == m_documents.end())
            return result.error("unknown-page", "the page's document is closed");

        QImage image = document->second->render(page->second.index, QSize(int(*width), int(*height)));
        if (image.isNull()) return result.error("render-failed", "the page could not be rendered");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bool written;
        if (format == "png") {
            written = image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        } else {
            // JPEG has no alpha: the page goes onto white.
            QImage onWhite(image.size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            QPainter painter(&onWhite);
            painter.drawImage(0, 0, image);
            painter.end();
            written = onWhite.save(&buffer, "JPEG", int(*quality));
        }
        if (!written)
            return result.error("render-failed", "the page could not be encoded as " + format.toStdString());
        result.success(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    void closePage(const EncodableValue& arguments, MethodResult& result) {
        const auto pageId = integerArgument(mapEntry(arguments, "pageId"));
        if (!pageId) return result.error("bad-arguments", "expected {\"pageId\": int}");
        if (m_pages.erase(*pageId) == 0) return result.error("unknown-page", "no open page with that id");
        result.success();
    }

    void closeDocument(const EncodableValue& arguments, MethodResult& result) {
        const auto documentId = integerArgument(mapEntry(arguments, "documentId"));
        if (!documentId) return result.error("bad-arguments", "expected {\"documentId\": int}");
        if (m_documents.erase(*documentId) == 0)
            return result.error("unknown-document", "no open document with that id");
        std::erase_if(m_pages, [&](const auto& entry) { return entry.second.documentId == *documentId; });
        result.success();
    }

    MethodChannel m_channel;
    std::map<int64_t, std::unique_ptr<QPdfDocument>> m_documents;
    std::map<int64_t, OpenPage> m_pages;
    int64_t m_nextId = 1;
};

}  // namespace

void registerPdfRenderingPlugin(PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<PdfRenderingPlugin>(registrar->messenger()));
}
