/*
 * Serves the PDF rendering channel by turning each method call into calls to a pool of helper
 * programs and answering with their replies. Documents and pages get their ids from one counter; a
 * document is kept with its path, page count and a ReadAhead, and a page with its document, index
 * and size in points. Every call about a document goes through callForDocument, which reopens the
 * document in a helper that answers "unknown-document" and then sends the call again. Page sizes
 * and renders are taken from the document's ReadAhead when it has them, and are otherwise asked of
 * the least loaded helper. ReadAhead is then told of each render, so it can guess which pages come
 * next.
 */
#include "plugins/pdf_rendering/pdf_rendering_plugin.h"
#include "plugins/pdf_rendering/pdf_rendering_helper.h"

#include <dlfcn.h>

#include <map>
#include <memory>

#include <QFileInfo>

#include "engine/method_channel.h"
#include "plugins/pdf_rendering/helper_calls.h"
#include "plugins/pdf_rendering/helper_pool.h"
#include "plugins/pdf_rendering/pdf_helper_process.h"
#include "plugins/pdf_rendering/read_ahead.h"
#include "plugins/support/arguments.h"

using namespace vellum;
using plugins::integerArgument;
using plugins::mapEntry;

namespace {

// One for each id that openDocument hands out; `ahead` sends its calls through callForDocument
// under the same id.
struct OpenDocument {
    QString path;  // for opening it again in a helper that does not have it
    // Bounds the pages that openPage accepts, from 1 to pageCount.
    int64_t pageCount;
    std::unique_ptr<ReadAhead> ahead;
};

// The size in points is kept so that renderPage can give it to ReadAhead without asking a helper
// again.
struct OpenPage {
    int64_t documentId;
    int index;  // from 0
    double widthPoints, heightPoints;
};

// Builds a map with text keys; a key given twice keeps its first value, since emplace does not
// replace.
EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap values;
    for (const auto& [key, value] : entries) values.emplace(EncodableValue(key), value);
    return values;
}

// The rendering work is the helpers'; this object keeps the ids of the channel, which outlive helper
// restarts, and the pages rendered ahead. Its document ids are the helpers' too: a helper that was
// restarted, or that was not given the document yet, answers "unknown-document" for them, and the
// document is then opened there under the same id.
class PdfRenderingPlugin : public Plugin {
public:
    // The pool gets options.helpers helpers, or machineHelperCount() of them when that is 0.
    PdfRenderingPlugin(BinaryMessenger* messenger, PdfHelperOptions options)
        : m_channel(messenger, kPdfRenderingChannel),
          m_pool(options.helpers ? options.helpers : machineHelperCount(), options.program,
                 options.makeTimer) {
        m_channel.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            // The result is moved into a shared_ptr because the reply lambdas that capture it are
            // stored in std::function, which needs copyable captures, and a unique_ptr is not
            // copyable.
            handle(call, std::shared_ptr<MethodResult>(std::move(result)));
        });
    }

private:
    using Result = std::shared_ptr<MethodResult>;

    // The close methods answer at once, so they take the result by reference; the others may
    // answer later from a helper's reply. An unknown method gets notImplemented.
    void handle(const MethodCall& call, Result result) {
        const EncodableValue& arguments = call.arguments;
        if (call.method == kOpenDocumentMethod) return openDocument(arguments, result);
        if (call.method == kOpenPageMethod) return openPage(arguments, result);
        if (call.method == kRenderPageMethod) return renderPage(arguments, result);
        if (call.method == kClosePageMethod) return closePage(arguments, *result);
        if (call.method == kCloseDocumentMethod) return closeDocument(arguments, *result);
        if (call.method == kStartHelpersMethod) {
            m_pool.prestart();
            return result->success();
        }
        result->notImplemented();
    }

    // Passes on the helper's error code and message. A success reaching here had a result of the
    // wrong shape, so it is reported as helper-failed.
    static void passError(const MethodReply& reply, MethodResult& result) {
        if (reply.kind == MethodReply::Kind::Error) return result.error(reply.errorCode, reply.errorMessage);
        result.error(kHelperFailedError, "the PDF renderer gave an unexpected reply");
    }

    // Used both for the first open and for reopening in a helper that lacks the document, always
    // under the plug-in's id, so the helpers' ids match the channel's.
    static MethodCall openCall(const QString& path, int64_t documentId) {
        return {pdf_helper::kOpenCall,
                map({{pdf_helper::kPathKey, path.toStdString()}, {pdf_helper::kDocumentKey, documentId}})};
    }

    // Sends a call about an open document to `helper`; when the helper does not know the document
    // (it was restarted, or never had it), opens it there and sends the call once more.
    void callForDocument(PdfHelperProcess& helper, int64_t documentId, MethodCall call,
                         PdfHelperProcess::Reply done, const void* owner = nullptr) {
        helper.call(
            call,
            [this, &helper, documentId, call, done, owner](MethodReply reply) {
                // The document is looked up when the reply comes, not before the call is sent, so
                // a document closed meanwhile passes its unknown-document error on instead of
                // being reopened.
                const auto document = m_documents.find(documentId);
                if (reply.kind != MethodReply::Kind::Error || reply.errorCode != kUnknownDocumentError ||
                    document == m_documents.end()) {
                    return done(std::move(reply));
                }
                MethodCall reopen = openCall(document->second.path, documentId);
                helper.call(
                    std::move(reopen),
                    [&helper, call, done, owner](MethodReply opened) {
                        if (opened.kind != MethodReply::Kind::Success) return done(std::move(opened));
                        // The retry goes straight to the helper, so a second unknown-document
                        // reply is passed on rather than reopened again.
                        helper.call(call, done, owner);
                    },
                    owner);
            },
            owner);
    }

    void openDocument(const EncodableValue& arguments, Result result) {
        const auto path = plugins::textArgument(mapEntry(arguments, kPathKey));
        if (!path) return result->error(kBadArgumentsError, "expected {\"path\": text}");
        // The id is taken before the helper answers, so a failed open still uses one up: the first
        // open gets 1 and leaves the counter at 2.
        const int64_t id = m_nextId++;
        m_pool.leastLoaded().call(openCall(*path, id), [this, id, path = *path, result](MethodReply reply) {
            const auto* values = reply.result.get<EncodableMap>();
            // A result that is not a map, or that has no integer page count, counts as a failed
            // open.
            const auto pageCount =
                values ? integerArgument(mapEntry(reply.result, pdf_helper::kPageCountKey)) : std::nullopt;
            if (reply.kind != MethodReply::Kind::Success || !pageCount) return passError(reply, *result);
            // ReadAhead's calls go through callForDocument too, so helpers it picks that lack the
            // document get it opened there.
            auto send = [this, id](PdfHelperProcess& helper, MethodCall call, PdfHelperProcess::Reply done,
                                   const void* owner) {
                callForDocument(helper, id, std::move(call), std::move(done), owner);
            };
            m_documents.emplace(id, OpenDocument{path, *pageCount,
                                                 std::make_unique<ReadAhead>(id, *pageCount, m_pool, send)});
            result->success(map({{kIdKey, id}, {kPageCountKey, int32_t(*pageCount)}}));
        });
    }

    void openPage(const EncodableValue& arguments, Result result) {
        const auto documentId = integerArgument(mapEntry(arguments, kDocumentIdKey));
        const auto page = integerArgument(mapEntry(arguments, kPageKey));
        if (!documentId || !page)
            return result->error(kBadArgumentsError, "expected {\"documentId\": int, \"page\": int}");
        const auto document = m_documents.find(*documentId);
        if (document == m_documents.end())
            return result->error(kUnknownDocumentError, "no open document with that id");
        // Pages are counted from 1 on the channel and from 0 in the helpers: for a 3-page
        // document, page 1 is index 0 and page 4 is refused.
        if (*page < 1 || *page > document->second.pageCount) {
            return result->error(kBadArgumentsError,
                                 "page " + std::to_string(*page) + " is not in the document");
        }
        const int index = int(*page - 1);
        // The page id is taken only once the size is known, so a page whose size cannot be had
        // uses no id.
        auto answer = [this, documentId = *documentId, index, result](double width, double height) {
            const int64_t id = m_nextId++;
            m_pages.emplace(id, OpenPage{documentId, index, width, height});
            result->success(map({{kIdKey, id}, {kWidthKey, width}, {kHeightKey, height}}));
        };
        // When the page is being rendered ahead, its size comes from there; when that helper could
        // not tell it, a helper is asked anew. Otherwise the size is asked at once.
        const bool ahead = document->second.ahead->pageSize(
            index, [this, documentId = *documentId, index, result, answer](ReadAhead::PointSize points) {
                if (points) return answer(points->first, points->second);
                askPageSize(documentId, index, result, answer);
            });
        if (!ahead) askPageSize(*documentId, index, result, answer);
    }

    void askPageSize(int64_t documentId, int index, Result result,
                     std::function<void(double, double)> answer) {
        // Looked up again because this may run from a ReadAhead callback rather than straight from
        // openPage.
        if (!m_documents.contains(documentId))
            return result->error(kUnknownDocumentError, "no open document with that id");
        MethodCall size{pdf_helper::kPageSizeCall,
                        map({{pdf_helper::kDocumentKey, documentId}, {pdf_helper::kIndexKey, index}})};
        callForDocument(m_pool.leastLoaded(), documentId, std::move(size),
                        [result, answer](MethodReply reply) {
                            // The helper answers a list of two doubles, the width and height in
                            // points; anything else is passed on as an error.
                            const auto* points = reply.result.get<EncodableList>();
                            if (reply.kind != MethodReply::Kind::Success || !points || points->size() != 2 ||
                                !(*points)[0].get<double>() || !(*points)[1].get<double>()) {
                                return passError(reply, *result);
                            }
                            answer(*(*points)[0].get<double>(), *(*points)[1].get<double>());
                        });
    }

    void renderPage(const EncodableValue& arguments, Result result) {
        const auto pageId = integerArgument(mapEntry(arguments, kPageIdKey));
        const auto width = integerArgument(mapEntry(arguments, kWidthKey));
        const auto height = integerArgument(mapEntry(arguments, kHeightKey));
        const auto format = plugins::textArgument(mapEntry(arguments, kFormatKey)).value_or(kPngFormat);
        // Quality is 100 when absent, but a quality that is given and is not an integer is refused
        // below.
        const auto quality = mapEntry(arguments, kQualityKey)
                                 ? integerArgument(mapEntry(arguments, kQualityKey))
                                 : std::optional<int64_t>(100);
        if (!pageId || !width || !height || !quality) {
            return result->error(kBadArgumentsError, "expected {\"pageId\", \"width\", \"height\": int}");
        }
        if (*width < 0 || *height < 0)
            return result->error(kBadArgumentsError, "the render size cannot be negative");
        if (*quality < 0 || *quality > 100)
            return result->error(kBadArgumentsError, "quality must be 0 to 100");
        if (format != kPngFormat && format != kJpegFormat)
            return result->error(kBadArgumentsError, "format must be png or jpeg");
        const auto page = m_pages.find(*pageId);
        if (page == m_pages.end()) return result->error(kUnknownPageError, "no open page with that id");
        const OpenPage open = page->second;
        ReadAhead& ahead = *m_documents.at(open.documentId).ahead;
        const RenderRequest request{*width, *height, format.toStdString(), *quality};
        auto answer = [result](MethodReply reply) {
            if (reply.kind != MethodReply::Kind::Success || !reply.result.get<std::vector<uint8_t>>()) {
                return passError(reply, *result);
            }
            result->success(std::move(reply.result));
        };
        // On a hit the reply comes from ReadAhead, and asked(…, true) moves the window past this
        // page while keeping the guess. On a miss, render() has already dropped the guesses.
        if (ahead.render(open.index, request, answer)) {
            return ahead.asked(open.index, open.widthPoints, open.heightPoints, request, true);
        }
        // A page of no area (a crop box outside the media box) has no pixels: it renders to no image.
        if (*width == 0 || *height == 0) return result->success(EncodableValue(std::vector<uint8_t>{}));
        // Dividing instead of multiplying keeps width × height from overflowing int64; height is
        // not 0 here, since that case returned above.
        if (*width > kMaxRenderPixels / *height) {
            return result->error(kTooLargeError, std::to_string(*width) + " x " + std::to_string(*height) +
                                                     " pixels is more than a render may have");
        }
        MethodCall render{pdf_helper::kRenderCall, map({{pdf_helper::kDocumentKey, open.documentId},
                                                        {pdf_helper::kIndexKey, open.index},
                                                        {pdf_helper::kWidthKey, *width},
                                                        {pdf_helper::kHeightKey, *height},
                                                        {pdf_helper::kFormatKey, format.toStdString()},
                                                        {pdf_helper::kQualityKey, *quality}})};
        // Once the caller's render is answered its helper is free again, so ReadAhead may start
        // pages ahead. The document is looked up because it may have been closed meanwhile.
        auto answerAndResume = [this, documentId = open.documentId, answer](MethodReply reply) {
            answer(std::move(reply));
            if (const auto document = m_documents.find(documentId); document != m_documents.end())
                document->second.ahead->helperFreed();
        };
        callForDocument(m_pool.leastLoaded(), open.documentId, std::move(render), answerAndResume);
        // Told after the render is sent, so that this helper already has the caller's page when
        // ReadAhead looks for helpers to work ahead. With `fromAhead` false, ReadAhead compares
        // this request with the one before to guess a scale.
        ahead.asked(open.index, open.widthPoints, open.heightPoints, request, false);
    }

    void closePage(const EncodableValue& arguments, MethodResult& result) {
        const auto pageId = integerArgument(mapEntry(arguments, kPageIdKey));
        if (!pageId) return result.error(kBadArgumentsError, "expected {\"pageId\": int}");
        // erase gives the number removed; 0 means no page had that id.
        if (m_pages.erase(*pageId) == 0) return result.error(kUnknownPageError, "no open page with that id");
        result.success();
    }

    void closeDocument(const EncodableValue& arguments, MethodResult& result) {
        const auto documentId = integerArgument(mapEntry(arguments, kDocumentIdKey));
        if (!documentId) return result.error(kBadArgumentsError, "expected {\"documentId\": int}");
        const auto document = m_documents.find(*documentId);
        if (document == m_documents.end())
            return result.error(kUnknownDocumentError, "no open document with that id");
        // Its pages rendered ahead are dropped first, and the helpers still rendering one are stopped.
        document->second.ahead->stop();
        m_documents.erase(document);
        // The document's pages go with it. Their ids are not reused, since the counter only grows.
        std::erase_if(m_pages, [&](const auto& entry) { return entry.second.documentId == *documentId; });
        // The helpers let go of it in the background; those restarted meanwhile never had it.
        for (size_t i = 0; i < m_pool.size(); ++i) {
            if (!m_pool[i].isRunning()) continue;
            // The close waits behind whatever that helper has queued, and its reply, success or
            // error, is ignored.
            m_pool[i].call(MethodCall{pdf_helper::kCloseCall, map({{pdf_helper::kDocumentKey, *documentId}})},
                           [](MethodReply) {});
        }
        result.success();
    }

    MethodChannel m_channel;
    HelperPool m_pool;
    // After the pool: the pages rendered ahead go before the helpers they may still be waiting for.
    std::map<int64_t, OpenDocument> m_documents;
    std::map<int64_t, OpenPage> m_pages;
    // Shared by documents and pages, so no document and page have the same id.
    int64_t m_nextId = 1;
};

}  // namespace

// dladdr on a function of this library gives the path of the file it was loaded from, and the
// helper is looked for in that directory. When dladdr fails, the bare program name is used.
QString defaultPdfHelperProgram() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&defaultPdfHelperProgram), &info) == 0 || !info.dli_fname) {
        return QStringLiteral("morph-pdf-helper");
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
           QStringLiteral("/morph-pdf-helper");
}

PdfHelperOptions defaultPdfHelperOptions() {
    // makeTimer is a factory, so each helper gets a timer of its own.
    return {defaultPdfHelperProgram(), [] { return makeCallTimer(kPdfCallTimeLimitMs); }, 0};
}

void registerPdfRenderingPlugin(PluginRegistrar* registrar) {
    registerPdfRenderingPlugin(registrar, defaultPdfHelperOptions());
}

void registerPdfRenderingPlugin(PluginRegistrar* registrar, PdfHelperOptions options) {
    // The registrar takes ownership of the plug-in, and so of its channel and its helper pool.
    registrar->addPlugin(std::make_unique<PdfRenderingPlugin>(registrar->messenger(), std::move(options)));
}
