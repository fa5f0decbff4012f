#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "engine/module/bindings.h"
#include "engine/module/method_channel.h"
#include "fake_registrar.h"
#include "plugins/pdf_rendering/pdf_helper_process.h"
#include "plugins/pdf_rendering/pdf_rendering_helper.h"
#include "plugins/pdf_rendering/pdf_rendering_plugin.h"

using namespace vellum;

namespace {

// Two pages of 200 x 100 points with a black block in the middle; the corners are left blank.
QString writeTwoPagePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(50, 25, 100, 50), Qt::black);
    writer.newPage();
    painter.fillRect(QRect(50, 25, 100, 50), Qt::black);
    painter.end();
    return path;
}

EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap values;
    for (const auto& [key, value] : entries) values.emplace(EncodableValue(key), value);
    return values;
}

int64_t integer(const EncodableValue& map, const char* key) {
    const auto& value = map.get<EncodableMap>()->at(EncodableValue(key));
    return value.get<int64_t>() ? *value.get<int64_t>() : *value.get<int32_t>();
}

class PdfRendering : public testing::Test {
protected:
    void SetUp() override {
        client::setAppHost(&host);
        registerPdfRenderingPlugin(&registrar);
        pdf = writeTwoPagePdf(folder.filePath("two-pages.pdf"));
    }
    void TearDown() override { client::setAppHost(nullptr); }

    EncodableValue call(std::string method, EncodableValue arguments) {
        return await(client::MethodChannel(kPdfRenderingChannel)
                         .invokeMethod(std::move(method), std::move(arguments)));
    }

    std::string errorCode(std::string method, EncodableValue arguments) {
        try {
            call(std::move(method), std::move(arguments));
        } catch (const client::MethodCallError& error) {
            return error.code();
        }
        return "no error";
    }

    // Opens the document and its first page; returns {documentId, pageId}.
    std::pair<int64_t, int64_t> openFirstPage() {
        const EncodableValue document = call("openDocument", map({{"path", pdf.toStdString()}}));
        const int64_t documentId = integer(document, "id");
        const EncodableValue page = call("openPage", map({{"documentId", documentId}, {"page", 1}}));
        return {documentId, integer(page, "id")};
    }

    QImage render(int64_t pageId, const char* format, int quality = 100, QSize size = QSize(400, 200)) {
        const EncodableValue bytes = call("renderPage", map({{"pageId", pageId},
                                                             {"width", size.width()},
                                                             {"height", size.height()},
                                                             {"format", format},
                                                             {"quality", quality}}));
        const auto* data = bytes.get<std::vector<uint8_t>>();
        if (!data) return {};
        return QImage::fromData(data->data(), int(data->size()));
    }

    MessengerAppHost host;
    FakeRegistrar registrar{host};
    QTemporaryDir folder;
    QString pdf;
};

}  // namespace

TEST_F(PdfRendering, opensTheDocumentAndReportsPagesInPoints) {
    const EncodableValue document = call("openDocument", map({{"path", pdf.toStdString()}}));
    EXPECT_EQ(integer(document, "pageCount"), 2);
    const EncodableValue page = call("openPage", map({{"documentId", integer(document, "id")}, {"page", 2}}));
    const auto& values = *page.get<EncodableMap>();
    EXPECT_NEAR(*values.at(EncodableValue("width")).get<double>(), 200.0, 0.5);
    EXPECT_NEAR(*values.at(EncodableValue("height")).get<double>(), 100.0, 0.5);
}

TEST_F(PdfRendering, pngIsTransparentBehindThePage) {
    const auto [documentId, pageId] = openFirstPage();
    const QImage image = render(pageId, "png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 200));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    const QRgb middle = image.pixel(200, 100);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_LT(qGray(middle), 20);
}

TEST_F(PdfRendering, jpegIsOnWhiteAndFollowsTheQuality) {
    const auto [documentId, pageId] = openFirstPage();
    const QImage image = render(pageId, "jpeg", 90);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 200));
    EXPECT_GT(qGray(image.pixel(2, 2)), 245);
    EXPECT_LT(qGray(image.pixel(200, 100)), 20);

    auto size = [&](int quality) {
        return call("renderPage", map({{"pageId", pageId},
                                       {"width", 400},
                                       {"height", 200},
                                       {"format", "jpeg"},
                                       {"quality", quality}}))
            .get<std::vector<uint8_t>>()
            ->size();
    };
    EXPECT_LT(size(10), size(100));
}

// The helper copies every page into a buffer it keeps while the size stays: a render after one of
// another size or format must still be whole, with its own size and background.
TEST_F(PdfRendering, rendersInTurnOfOtherSizesAndFormatsAreEachWhole) {
    const auto [documentId, pageId] = openFirstPage();
    const QImage first = render(pageId, "png");
    for (const auto& [format, size] :
         {std::pair{"jpeg", QSize(400, 200)}, std::pair{"png", QSize(600, 300)},
          std::pair{"jpeg", QSize(100, 50)}, std::pair{"png", QSize(400, 200)}}) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(size.width()));
        const QImage image = render(pageId, format, 100, size);
        ASSERT_EQ(image.size(), size);
        const bool png = std::string(format) == "png";
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), png ? 0 : 255);
        if (!png) {
            EXPECT_GT(qGray(image.pixel(1, 1)), 245);
        }
        EXPECT_LT(qGray(image.pixel(size.width() / 2, size.height() / 2)), 20);
        if (png && size == first.size()) {
            EXPECT_EQ(image, first);
        }
    }
}

TEST_F(PdfRendering, closingTheDocumentClosesItsPages) {
    const auto [documentId, pageId] = openFirstPage();
    call("closeDocument", map({{"documentId", documentId}}));
    EXPECT_EQ(errorCode("renderPage", map({{"pageId", pageId}, {"width", 10}, {"height", 10}})),
              "unknown-page");
    EXPECT_EQ(errorCode("closePage", map({{"pageId", pageId}})), "unknown-page");
    EXPECT_EQ(errorCode("closeDocument", map({{"documentId", documentId}})), "unknown-document");
}

TEST_F(PdfRendering, failuresAreErrorReplies) {
    QFile notPdf(folder.filePath("not-a.pdf"));
    ASSERT_TRUE(notPdf.open(QIODevice::WriteOnly));
    notPdf.write("%PDF-1.4 but nothing else");
    notPdf.close();
    const auto [documentId, pageId] = openFirstPage();

    struct Case {
        const char* name;
        const char* method;
        EncodableValue arguments;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"missingFile", "openDocument", map({{"path", "/nonexistent.pdf"}}), "open-failed"},
        {"notAPdf", "openDocument", map({{"path", notPdf.fileName().toStdString()}}), "open-failed"},
        {"pathNotText", "openDocument", map({{"path", 3}}), "bad-arguments"},
        {"argumentsNotAMap", "openDocument", EncodableValue(EncodableList{"x"}), "bad-arguments"},
        {"unknownDocument", "openPage", map({{"documentId", 999}, {"page", 1}}), "unknown-document"},
        {"pageZero", "openPage", map({{"documentId", documentId}, {"page", 0}}), "bad-arguments"},
        {"pagePastTheEnd", "openPage", map({{"documentId", documentId}, {"page", 3}}), "bad-arguments"},
        {"unknownPage", "renderPage", map({{"pageId", 999}, {"width", 10}, {"height", 10}}), "unknown-page"},
        {"zeroWidth", "renderPage", map({{"pageId", pageId}, {"width", 0}, {"height", 10}}), "bad-arguments"},
        {"hugeRender", "renderPage", map({{"pageId", pageId}, {"width", 100000}, {"height", 100000}}),
         "too-large"},
        {"justOverTheBudget", "renderPage", map({{"pageId", pageId}, {"width", 8001}, {"height", 10000}}),
         "too-large"},
        {"badFormat", "renderPage",
         map({{"pageId", pageId}, {"width", 10}, {"height", 10}, {"format", "gif"}}), "bad-arguments"},
        {"badQuality", "renderPage",
         map({{"pageId", pageId}, {"width", 10}, {"height", 10}, {"format", "jpeg"}, {"quality", 101}}),
         "bad-arguments"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorCode(c.method, c.arguments), c.code) << c.name;
    EXPECT_THROW(call("rotatePage", {}), client::MissingPluginError);
}

// The corpus documents through the real renderer: PNG keeps the page's blank parts transparent, JPEG
// puts them on white.
TEST_F(PdfRendering, rendersCorpusDocumentsOnTheirBackgrounds) {
    const QString corpus = QStringLiteral(MORPH_CORPUS_DIR "/pdf/pdfium/");
    for (const char* name :
         {"hello_world.pdf", "rectangles_multi_pages.pdf", "text_color.pdf", "rotated_text.pdf"}) {
        const EncodableValue document = call("openDocument", map({{"path", (corpus + name).toStdString()}}));
        ASSERT_GE(integer(document, "pageCount"), 1) << name;
        const EncodableValue page =
            call("openPage", map({{"documentId", integer(document, "id")}, {"page", 1}}));
        const int64_t pageId = integer(page, "id");
        const QImage png = render(pageId, "png");
        const QImage jpeg = render(pageId, "jpeg", 100);
        ASSERT_FALSE(png.isNull()) << name;
        ASSERT_FALSE(jpeg.isNull()) << name;
        EXPECT_TRUE(png.hasAlphaChannel()) << name;
        EXPECT_FALSE(jpeg.hasAlphaChannel()) << name;
        // Where the PNG is transparent, the JPEG is white; where it is opaque, they agree.
        int transparent = 0;
        for (int y = 0; y < png.height(); y += 7)
            for (int x = 0; x < png.width(); x += 7) {
                const QRgb p = png.pixel(x, y), j = jpeg.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++transparent;
                    EXPECT_GT(qGray(j), 240) << name << " " << x << "," << y;
                } else if (qAlpha(p) == 255) {
                    EXPECT_NEAR(qGray(p), qGray(j), 24) << name << " " << x << "," << y;
                }
            }
        EXPECT_GT(transparent, 0) << name << ": the page has blank parts";
        call("closeDocument", map({{"documentId", integer(document, "id")}}));
    }
}

// A corpus document that crashes the rendering library as it opens: the call is an error, the program
// goes on (the dead helper is let go while its own signal runs), and the next document opens.
TEST_F(PdfRendering, aDocumentThatCrashesTheRendererIsAnErrorOfItsCall) {
    const std::string crashing = MORPH_CORPUS_DIR "/pdf/pdfium/bug_1324189.pdf";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorCode("openDocument", map({{"path", crashing}})), "helper-failed");
    EXPECT_NO_THROW(openFirstPage());
}

// Call timers that run out only when the test says so: the first one started after expireNext is
// set runs out at once, from the event loop as a real timer would.
struct TestTimers {
    bool expireNext = false;
};

class TestTimer : public CallTimer {
public:
    explicit TestTimer(std::shared_ptr<TestTimers> timers) : m_timers(std::move(timers)) {}

    void start(std::function<void()> expired) override {
        const int run = ++m_run;
        m_expired = std::move(expired);
        if (!std::exchange(m_timers->expireNext, false)) return;
        QMetaObject::invokeMethod(
            &m_context,
            [this, run] {
                if (run == m_run) m_expired();
            },
            Qt::QueuedConnection);
    }
    void stop() override { ++m_run; }
    int limitMs() const override { return kPdfCallTimeLimitMs; }

private:
    std::shared_ptr<TestTimers> m_timers;
    std::function<void()> m_expired;
    int m_run = 0;
    QObject m_context;
};

// A helper that crashes or hangs: the call ends in an error and the next call gets a new helper.
class MisbehavingHelper : public PdfRendering {
protected:
    void SetUp() override { client::setAppHost(&host); }

    void start(QStringList mode) {
        const QString program = QStringLiteral(MISBEHAVING_PDF_HELPER);
        // The plug-in starts its helper without arguments; a wrapper script passes the mode.
        const QString script = folder.filePath("helper.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\nexec '" + program + "' " + mode.join(' ') + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        registerPdfRenderingPlugin(
            &registrar, {script, [timers = timers] { return std::make_unique<TestTimer>(timers); }});
    }

    int64_t openPageOfNewDocument() {
        const EncodableValue document = call("openDocument", map({{"path", "/any.pdf"}}));
        return integer(call("openPage", map({{"documentId", integer(document, "id")}, {"page", 1}})), "id");
    }

    std::string renderError(int64_t pageId) {
        return errorCode("renderPage", map({{"pageId", pageId}, {"width", 10}, {"height", 10}}));
    }

    std::shared_ptr<TestTimers> timers = std::make_shared<TestTimers>();
};

TEST_F(MisbehavingHelper, aCrashIsAnErrorOfThatCallAndTheNextCallWorks) {
    start({"crash"});
    const int64_t pageId = openPageOfNewDocument();
    EXPECT_EQ(renderError(pageId), "helper-failed");
    EXPECT_EQ(renderError(pageId), "helper-failed") << "the document was opened again in a new helper";
    EXPECT_NO_THROW(openPageOfNewDocument());
}

TEST_F(MisbehavingHelper, aHangRunsIntoTheTimeLimit) {
    start({"hang"});
    const int64_t pageId = openPageOfNewDocument();
    timers->expireNext = true;
    EXPECT_EQ(renderError(pageId), "timeout");
    EXPECT_NO_THROW(openPageOfNewDocument()) << "a new helper answers";
}

TEST_F(MisbehavingHelper, documentsOpenBeforeACrashAreOpenedAgain) {
    start({"crash-once", folder.filePath("crashed")});
    const int64_t pageId = openPageOfNewDocument();
    EXPECT_EQ(renderError(pageId), "helper-failed");
    const EncodableValue bytes = call("renderPage", map({{"pageId", pageId}, {"width", 10}, {"height", 10}}));
    EXPECT_EQ(*bytes.get<std::vector<uint8_t>>(), std::vector<uint8_t>{7});
}
