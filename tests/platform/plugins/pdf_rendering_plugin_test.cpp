#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "engine/module/bindings.h"
#include "engine/module/method_channel.h"
#include "fake_registrar.h"
#include "plugins/pdf_rendering/pdf_helper_process.h"
#include "plugins/pdf_rendering/pdf_rendering_helper.h"
#include "plugins/pdf_rendering/pdf_rendering_plugin.h"
#include "plugins/pdf_rendering/read_ahead.h"

using namespace vellum;

namespace {

// Pages of 200 x 100 points with a black block in the middle; the corners are left blank. Past the
// second page a small block marks the page's number, so that no two of those pages look alike.
QString writePdf(const QString& path, int pageCount) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int n = 1; n <= pageCount; ++n) {
        if (n > 1) writer.newPage();
        painter.fillRect(QRect(50, 25, 100, 50), Qt::black);
        if (n > 2) painter.fillRect(QRect(5 + 12 * (n % 15), 80, 9, 9), QColor(200, 30, 30));
    }
    painter.end();
    return path;
}

QString writeTwoPagePdf(const QString& path) {
    return writePdf(path, 2);
}

// Six pages of 200 x 300 points, red all over; the crop boxes of the second and the fifth lie outside
// their media boxes, so those pages have no area.
QString writePdfWithPagesOfNoArea(const QString& path) {
    const QByteArray content = "q\n1 0 0 rg\n0 0 200 300 re f\nQ\n";
    std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /MediaBox [0 0 200 300] /Count 6 /Kids [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    for (int n = 1; n <= 6; ++n) {
        objects.push_back("<< /Type /Page /Parent 2 0 R " +
                          QByteArray(n == 2 || n == 5 ? "/CropBox [210 310 215 330] " : "") +
                          "/Contents 3 0 R >>");
    }
    QByteArray pdf = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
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

double real(const EncodableValue& map, const char* key) {
    return *map.get<EncodableMap>()->at(EncodableValue(key)).get<double>();
}

// The running child processes of this one whose program is `name`.
std::set<pid_t> childrenRunning(const QString& name) {
    std::set<pid_t> found;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream children(("/proc/self/task/" + task + "/children").toStdString());
        for (pid_t pid = 0; children >> pid;) {
            if (QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith("/" + name))
                found.insert(pid);
        }
    }
    return found;
}

bool processGone(pid_t pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

constexpr size_t kHelpers = 3;

class PdfRendering : public testing::Test {
protected:
    void SetUp() override {
        client::setAppHost(&host);
        PdfHelperOptions options = defaultPdfHelperOptions();
        options.helpers = kHelpers;
        registerPdfRenderingPlugin(&registrar, std::move(options));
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

    int64_t openDocument(const QString& path) {
        return integer(call("openDocument", map({{"path", path.toStdString()}})), "id");
    }

    // Opens the document and its first page; returns {documentId, pageId}.
    std::pair<int64_t, int64_t> openFirstPage() {
        const int64_t documentId = openDocument(pdf);
        const EncodableValue page = call("openPage", map({{"documentId", documentId}, {"page", 1}}));
        return {documentId, integer(page, "id")};
    }

    std::vector<uint8_t> renderBytes(int64_t pageId, const char* format, int quality, QSize size) {
        const EncodableValue bytes = call("renderPage", map({{"pageId", pageId},
                                                             {"width", size.width()},
                                                             {"height", size.height()},
                                                             {"format", format},
                                                             {"quality", quality}}));
        const auto* data = bytes.get<std::vector<uint8_t>>();
        return data ? *data : std::vector<uint8_t>{};
    }

    QImage render(int64_t pageId, const char* format, int quality = 100, QSize size = QSize(400, 200)) {
        const std::vector<uint8_t> data = renderBytes(pageId, format, quality, size);
        return QImage::fromData(data.data(), int(data.size()));
    }

    // Page `number` of the open document rendered at `scale` times its size, as a conversion asks
    // for it: opened, rendered, closed.
    std::vector<uint8_t> renderAtScale(int64_t documentId, int number, double scale, const char* format,
                                       int quality) {
        const EncodableValue page = call("openPage", map({{"documentId", documentId}, {"page", number}}));
        const QSize size(int(real(page, "width") * scale), int(real(page, "height") * scale));
        std::vector<uint8_t> bytes = renderBytes(integer(page, "id"), format, quality, size);
        call("closePage", map({{"pageId", integer(page, "id")}}));
        return bytes;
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
    EXPECT_NEAR(real(page, "width"), 200.0, 0.5);
    EXPECT_NEAR(real(page, "height"), 100.0, 0.5);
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
    EXPECT_LT(renderBytes(pageId, "jpeg", 10, QSize(400, 200)).size(),
              renderBytes(pageId, "jpeg", 100, QSize(400, 200)).size());
}

// The quality of a PNG render sets only how hard it is compressed: every quality, from the fastest
// level to the hardest, gives the same picture.
TEST_F(PdfRendering, pngOfEveryQualityIsTheSamePicture) {
    const auto [documentId, pageId] = openFirstPage();
    const QImage best = render(pageId, "png", 100);
    ASSERT_FALSE(best.isNull());
    for (const int quality : {85, 80, 50, 0}) {
        SCOPED_TRACE(quality);
        EXPECT_EQ(render(pageId, "png", quality), best);
    }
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

// Pages asked one after another at one scale are rendered ahead in the other helpers; what comes
// back is, page for page, what a render of that page alone gives.
TEST_F(PdfRendering, pagesRenderedAheadAreTheBytesOfPagesRenderedOneAtATime) {
    const QString eight = writePdf(folder.filePath("eight-pages.pdf"), 8);
    struct Case {
        const char* format;
        int quality;
        double scale;
    };
    for (const Case& c : {Case{"png", 80, 1.5}, Case{"jpeg", 100, 2}, Case{"png", 100, 3}}) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.scale));
        const int64_t document = openDocument(eight);
        std::vector<std::vector<uint8_t>> inOrder;
        for (int n = 1; n <= 8; ++n)
            inOrder.push_back(renderAtScale(document, n, c.scale, c.format, c.quality));
        call("closeDocument", map({{"documentId", document}}));
        for (int n = 1; n <= 8; ++n) {
            // A document of its own for each page: a single render guesses nothing.
            const int64_t alone = openDocument(eight);
            EXPECT_EQ(renderAtScale(alone, n, c.scale, c.format, c.quality), inOrder[size_t(n - 1)])
                << "page " << n;
            call("closeDocument", map({{"documentId", alone}}));
        }
        EXPECT_NE(inOrder[2], inOrder[3]);
    }
    EXPECT_EQ(childrenRunning("morph-pdf-helper").size(), kHelpers) << "every helper rendered pages";
}

TEST_F(PdfRendering, startHelpersStartsEveryHelper) {
    EXPECT_TRUE(childrenRunning("morph-pdf-helper").empty());
    call("startHelpers", {});
    EXPECT_EQ(childrenRunning("morph-pdf-helper").size(), kHelpers);
    EXPECT_NO_THROW(openFirstPage());
}

// A page whose crop box lies outside its media box has no area: it renders to no image, asked
// alone (page 2) or rendered ahead (page 5), and the pages around it render as usual.
TEST_F(PdfRendering, aPageOfNoAreaRendersToNoImage) {
    const int64_t document = openDocument(writePdfWithPagesOfNoArea(folder.filePath("no-area.pdf")));
    for (int n = 1; n <= 6; ++n) {
        const std::vector<uint8_t> bytes = renderAtScale(document, n, 1.5, "png", 80);
        if (n == 2 || n == 5) {
            EXPECT_TRUE(bytes.empty()) << "page " << n;
            continue;
        }
        const QImage image = QImage::fromData(bytes.data(), int(bytes.size()));
        EXPECT_EQ(image.size(), QSize(300, 450)) << "page " << n;
        EXPECT_EQ(image.pixel(150, 225), qRgb(255, 0, 0)) << "page " << n;
    }
    const int64_t corpus = openDocument(MORPH_CORPUS_DIR "/pdf/pdfium/cropped_no_overlap.pdf");
    EXPECT_TRUE(renderAtScale(corpus, 1, 2, "jpeg", 100).empty());
}

// A page whose object is missing has no size to give: loading it is an error, which stops a
// conversion with the row's message, after the pages before it.
TEST_F(PdfRendering, aPageTheRendererCannotReadFailsToLoad) {
    const int64_t document = openDocument(MORPH_CORPUS_DIR "/pdf/pdfium/unsupported_feature.pdf");
    EXPECT_FALSE(renderAtScale(document, 1, 1.5, "png", 80).empty());
    EXPECT_EQ(errorCode("openPage", map({{"documentId", document}, {"page", 2}})), "render-failed");
}

// The scale guessed for the next pages is the one the caller multiplied by, also where the page's
// size in points has decimals; a size that no one scale gives guesses nothing.
TEST(ReadAheadScale, isTheScaleThatGivesTheSizeAsked) {
    struct Case {
        double widthPoints, heightPoints;
        int64_t width, height;
        std::optional<double> scale;
    };
    for (const Case& c :
         {Case{612, 792, 918, 1188, 1.5}, Case{841.89, 595.276, 1262, 892, 1.5},
          Case{595.276, 841.89, 1785, 2525, 3}, Case{612, 792, 612, 792, 1}, Case{200, 100, 300, 150, 1.5},
          Case{612, 792, 918, 1000, std::nullopt}, Case{0, 0, 0, 0, std::nullopt}}) {
        EXPECT_EQ(scaleFor(c.widthPoints, c.heightPoints, c.width, c.height), c.scale)
            << c.widthPoints << " " << c.width;
    }
}

// Stamps and ink with an appearance of their own are drawn: the picture differs from the page's own
// drawing where they are.
TEST_F(PdfRendering, annotationsAreInThePicture) {
    for (const char* name : {"annotation_stamp_with_ap.pdf", "annotation_ink_multiple.pdf"}) {
        const QString path = QStringLiteral(MORPH_CORPUS_DIR "/pdf/pdfium/") + name;
        const int64_t document = openDocument(path);
        const EncodableValue page = call("openPage", map({{"documentId", document}, {"page", 1}}));
        const QSize size(int(real(page, "width")), int(real(page, "height")));
        const std::vector<uint8_t> bytes = renderBytes(integer(page, "id"), "png", 100, size);
        const QImage drawn =
            QImage::fromData(bytes.data(), int(bytes.size())).convertToFormat(QImage::Format_ARGB32);
        QPdfDocument plain;
        ASSERT_EQ(plain.load(path), QPdfDocument::Error::None);
        const QImage withoutAnnotations = plain.render(0, size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), withoutAnnotations.size()) << name;
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += drawn.pixel(x, y) != withoutAnnotations.pixel(x, y);
        EXPECT_GT(differing, 500) << name;
        call("closeDocument", map({{"documentId", document}}));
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
        {"negativeWidth", "renderPage", map({{"pageId", pageId}, {"width", -1}, {"height", 10}}),
         "bad-arguments"},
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
// set runs out at once, from the event loop as a real timer would; expireRunning() ends every one
// that is running.
class TestTimer;
struct TestTimers {
    bool expireNext = false;
    std::set<TestTimer*> timers;
    void expireRunning();
};

class TestTimer : public CallTimer {
public:
    explicit TestTimer(std::shared_ptr<TestTimers> timers) : m_timers(std::move(timers)) {
        m_timers->timers.insert(this);
    }
    ~TestTimer() override { m_timers->timers.erase(this); }

    void start(std::function<void()> expired) override {
        const int run = ++m_run;
        m_running = true;
        m_expired = std::move(expired);
        if (std::exchange(m_timers->expireNext, false)) expireLater(run);
    }
    void stop() override {
        ++m_run;
        m_running = false;
    }
    int limitMs() const override { return kPdfCallTimeLimitMs; }
    void expireIfRunning() {
        if (m_running) expireLater(m_run);
    }

private:
    void expireLater(int run) {
        QMetaObject::invokeMethod(
            &m_context,
            [this, run] {
                if (run == m_run) m_expired();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<TestTimers> m_timers;
    std::function<void()> m_expired;
    int m_run = 0;
    bool m_running = false;
    QObject m_context;
};

void TestTimers::expireRunning() {
    for (TestTimer* timer : timers) timer->expireIfRunning();
}

// A helper that crashes or hangs: the call ends in an error and the next call gets a new helper.
class MisbehavingHelper : public PdfRendering {
protected:
    void SetUp() override { client::setAppHost(&host); }

    void start(QStringList mode, size_t helpers = 1) {
        const QString program = QStringLiteral(MISBEHAVING_PDF_HELPER);
        // The plug-in starts its helper without arguments; a wrapper script passes the mode.
        const QString script = folder.filePath("helper.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\nexec '" + program + "' " + mode.join(' ') + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        registerPdfRenderingPlugin(
            &registrar, {script, [timers = timers] { return std::make_unique<TestTimer>(timers); }, helpers});
    }

    int64_t openPageOfNewDocument() {
        const EncodableValue document = call("openDocument", map({{"path", "/any.pdf"}}));
        return integer(call("openPage", map({{"documentId", integer(document, "id")}, {"page", 1}})), "id");
    }

    std::string renderError(int64_t pageId) {
        return errorCode("renderPage", map({{"pageId", pageId}, {"width", 10}, {"height", 10}}));
    }

    // Page `number` rendered at `scale` times its 100 points as the stand-in renders it: its index,
    // the size asked and the id of the process that rendered it.
    struct Echo {
        int index, width, height;
        uint32_t pid;
    };
    Echo echoAt(int64_t document, int number, double scale) {
        const std::vector<uint8_t> bytes = renderAtScale(document, number, scale, "png", 100);
        if (bytes.size() != 7) return {-1, 0, 0, 0};
        return {bytes[0], bytes[1], bytes[2],
                uint32_t(bytes[3]) | uint32_t(bytes[4]) << 8 | uint32_t(bytes[5]) << 16 |
                    uint32_t(bytes[6]) << 24};
    }

    // Renders pages 1 and 2 of a 9-page document with four helpers; the stand-in then hangs on the
    // pages rendered ahead. Returns the document and the ids of the hung helpers by page index.
    std::pair<int64_t, std::map<int, pid_t>> hangAhead() {
        const QString hung = folder.filePath("hung");
        QDir().mkpath(hung);
        start({"hang-after-two", hung}, 4);
        const int64_t document = integer(call("openDocument", map({{"path", "/pages-9.pdf"}})), "id");
        EXPECT_EQ(echoAt(document, 1, 1).index, 0);
        EXPECT_EQ(echoAt(document, 2, 1).index, 1);
        EXPECT_TRUE(spinUntil([&] { return QDir(hung).entryList(QDir::Files).size() >= 2; }, 10000));
        std::map<int, pid_t> helpers;
        for (const QString& index : QDir(hung).entryList(QDir::Files)) {
            std::ifstream file((hung + "/" + index).toStdString());
            pid_t pid = 0;
            file >> pid;
            helpers[index.toInt()] = pid;
        }
        return {document, helpers};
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

// Pages come back in the order asked, rendered in several helpers; a request at another size than
// the guess is rendered as asked, and the guessing starts again from there.
TEST_F(MisbehavingHelper, readAheadAnswersInOrderAndAMissIsRenderedAsAsked) {
    start({"echo"}, 3);
    const int64_t document = integer(call("openDocument", map({{"path", "/pages-12.pdf"}})), "id");
    std::set<uint32_t> renderers;
    for (int n = 1; n <= 12; ++n) {
        const double scale = n < 6 ? 1 : 1.5;
        const Echo page = echoAt(document, n, scale);
        EXPECT_EQ(page.index, n - 1);
        EXPECT_EQ(page.width, int(100 * scale)) << "page " << n;
        EXPECT_EQ(page.height, int(100 * scale)) << "page " << n;
        renderers.insert(page.pid);
    }
    EXPECT_GE(renderers.size(), 2u);
}

// However many helpers are idle, two at most work on one document's pages: a long document then
// holds no more pages at once than one of three pages, whose second page is asked while its third is
// rendered ahead.
TEST_F(MisbehavingHelper, twoHelpersAtMostRenderAhead) {
    const auto [document, helpers] = hangAhead();
    spinUntil([] { return false; }, 300);  // time for more helpers to take pages, were they to
    EXPECT_EQ(helpers.size(), 2u);
    EXPECT_EQ(QDir(folder.filePath("hung")).entryList(QDir::Files).size(), 2u);
    call("closeDocument", map({{"documentId", document}}));
}

// A helper stopped while it renders a page ahead: killed from outside, or hung past its time limit.
struct AheadFailure {
    const char* name;
    const char* code;
};

class MisbehavingAhead : public MisbehavingHelper, public testing::WithParamInterface<AheadFailure> {};

TEST_P(MisbehavingAhead, isTheErrorOfItsPageAndTheProgramGoesOn) {
    const auto [document, helpers] = hangAhead();
    ASSERT_TRUE(helpers.contains(2));
    if (std::string(GetParam().name) == "killed") {
        ASSERT_EQ(kill(helpers.at(2), SIGKILL), 0);
    } else {
        timers->expireRunning();
    }
    // Asked as guessed: the answer is the one of the page rendered ahead.
    const EncodableValue page = call("openPage", map({{"documentId", document}, {"page", 3}}));
    EXPECT_EQ(errorCode("renderPage", map({{"pageId", integer(page, "id")},
                                           {"width", 100},
                                           {"height", 100},
                                           {"format", "png"},
                                           {"quality", 100}})),
              GetParam().code);
    call("closeDocument", map({{"documentId", document}}));
    EXPECT_NO_THROW(openPageOfNewDocument());
}

INSTANTIATE_TEST_SUITE_P(PdfRendering, MisbehavingAhead,
                         testing::Values(AheadFailure{"killed", "helper-failed"},
                                         AheadFailure{"hung", "timeout"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the document stops the helpers that render its pages ahead at once: none of them works on.
TEST_F(MisbehavingHelper, closingStopsTheHelpersRenderingAhead) {
    const auto [document, helpers] = hangAhead();
    ASSERT_EQ(helpers.size(), 2u);
    call("closeDocument", map({{"documentId", document}}));
    for (const auto& [index, pid] : helpers)
        EXPECT_TRUE(processGone(pid)) << "the helper of page " << index + 1;
    EXPECT_NO_THROW(openPageOfNewDocument());
}
