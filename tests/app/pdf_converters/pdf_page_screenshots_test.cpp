// Pictures of a PDF page as the application shows it, in the wide layout (the page beside the side
// navigation) and the narrow one (the page pushed over the catalogue), for a person to look at:
// build/screenshots/pdf/{wide,narrow}_{pick_first_look,pick_thumbnail,progress,results,gallery,saved}.png
// and thumbnail_badge.png. The program is the real one, over the fake rasteriser and folders.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "engine/module/bindings.h"
#include "fake_app_host.h"
#include "fake_pdf_services.h"
#include "frame/home_page_state.h"
#include "frame/main.h"
#include "pdf_converters/pdf_converter_page.h"
#include "test_application.h"
#include "ui/text_field.h"

namespace {

// Distinct colours in a picture, counted up to `enough`: a blank or broken page has very few.
int colourCount(const QImage& image, int enough) {
    // Only every third pixel of every third row is sampled, and the loops stop as soon as `enough`
    // distinct values are seen. With enough 64, a busy page returns 64 after a few rows and a
    // single-colour page returns 1.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < enough; y += 3)
        for (int x = 0; x < image.width() && seen.size() < enough; x += 3) seen.insert(image.pixel(x, y));
    return seen.size();
}

class PdfPageScreenshots : public testing::Test {
protected:
    void SetUp() override {
        // HOME points at the temporary folder from here until TearDown, so anything the
        // application writes under the home folder lands there.
        testApplication();
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // The fake is configured through `services`, a pointer that does not own it, because
        // ownership moves into PdfJobServices just below.
        auto owned = std::make_unique<FakePdfServices>();
        services = owned.get();
        services->recorder().drawPages = true;
        // This is the file the picker hands back later: four pages, the third landscape at 792 by
        // 612.
        services->recorder().documents[services->root.filePath("four.pdf")] =
            FakeDocument{{QSizeF(612, 792), QSizeF(612, 792), QSizeF(792, 612), QSizeF(612, 792)}, {}, false};
        PdfJobServices::setInstance(std::move(owned));
        // The host is registered before main runs, so main hands its root to the fake host.
        // waitFor blocks until main's coroutine finishes.
        vellum::client::setAppHost(&host);
        QCoro::waitFor(morphello::main());
        ASSERT_NE(host.root, nullptr);
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // The root is destroyed first, and 20 ms of events let deferred work finish while host and
        // services are still registered. Then they are unregistered in reverse order and HOME is
        // restored.
        host.root.reset();
        processEventsFor(20);
        vellum::client::setAppHost(nullptr);
        PdfJobServices::setInstance(nullptr);
        qputenv("HOME", oldHome);
    }

    QAbstractButton* button(const QString& name) {
        // Hidden buttons are skipped, and names are compared ignoring case. The first match wins,
        // and null comes back if there is none.
        for (QAbstractButton* candidate : host.root->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && candidate->accessibleName().compare(name, Qt::CaseInsensitive) == 0)
                return candidate;
        return nullptr;
    }
    void press(const QString& name) {
        QAbstractButton* found = nullptr;
        // This is an EXPECT and not an ASSERT, so a missing button records its name but the walk
        // carries on. The click only happens if the button was found.
        EXPECT_TRUE(waitUntil([&] { return (found = button(name)) != nullptr; })) << name.toStdString();
        if (found) QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
        processEventsFor(50);
    }
    template <class T = QWidget>
    T* find(const char* name) {
        return host.root->findChild<T*>(QString::fromLatin1(name));
    }
    void shoot(const QString& name, QWidget* widget = nullptr) {
        processEventsFor(150);
        // The shot waits 150 ms for layout and painting, then grabs the given widget or the whole
        // root. It needs more than 16 of at most 64 sampled colours.
        const QImage shot = (widget ? widget : host.root.get())->grab().toImage();
        EXPECT_GT(colourCount(shot, 64), 16) << name.toStdString();
        EXPECT_TRUE(shot.save(folder + "/" + name + ".png")) << name.toStdString();
    }

    // The row from its card to a saved archive, with a picture of each view on the way.
    void walkThrough(const QString& layout) {
        // The card, found by searching (the grid makes only the cards in view).
        auto* home = host.root->findChild<morphello::HomePageState*>();
        ASSERT_TRUE(home);
        // The query is typed into search so that the card is created and visible.
        QTest::keyClicks(home->searchController()->lineEdit(), QStringLiteral("PDF To PNG"));
        processEventsFor(100);
        QAbstractButton* card = nullptr;
        for (auto* candidate : host.root->findChildren<QAbstractButton*>(QStringLiteral("converterCard")))
            if (candidate->isVisible() && candidate->accessibleName() == "PDF to PNG") card = candidate;
        ASSERT_TRUE(card);
        card->click();
        ASSERT_TRUE(waitUntil([&] { return find("pdfConverterPage") != nullptr; }));
        auto* page = find<PdfConverterPageState>("pdfConverterPage");
        PdfConverterController& controller = *page->controller();
        ASSERT_TRUE(find("imageSelect")) << "the first look";
        shoot(layout + "_pick_first_look");

        // The fake picker's answer is queued before the button that opens the picker is pressed.
        services->pickAnswers.push_back(services->root.filePath("four.pdf"));
        press(QStringLiteral("Select Pdf File"));
        ASSERT_TRUE(waitUntil([&] { return find("pdfThumbnail") != nullptr; }));
        shoot(layout + "_pick_thumbnail");
        // The close-up of the thumbnail is taken once, in the wide pass only.
        if (layout == "wide") shoot(QStringLiteral("thumbnail_badge"), find("pdfThumbnail"));

        // The progress view as it stands after the first of three pages.
        controller.isConverting = true;
        controller.pages.append(services->temporary + "/page_1.png");
        controller.progress = 1.0 / 3;
        ASSERT_TRUE(waitUntil([&] { return find("progressView") != nullptr; }));
        shoot(layout + "_progress");
        controller.pages.clear();
        controller.isConverting = false;
        controller.progress = 0.0;

        press(QStringLiteral("Convert to PNG"));
        // The conversion gets up to 20 s. If it fails, the message carries the fake's errors and
        // its recorded calls.
        ASSERT_TRUE(waitUntil([&] { return find("resultsView") && find("pageCell1"); }, 20000))
            << services->errors().join("; ").toStdString() << " "
            << services->recorder().calls.join("; ").toStdString();
        shoot(layout + "_results");

        press(QStringLiteral("Page 2"));
        ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
        shoot(layout + "_gallery");
        press(QStringLiteral("Back"));
        ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Download ZIP")) != nullptr; }));

        press(QStringLiteral("Download ZIP"));
        ASSERT_TRUE(waitUntil([&] { return find("savedDialog") != nullptr; }, 20000));
        shoot(layout + "_saved");
        // Waits up to 10 s until no visible Done button is left before leaving the page.
        ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Done")) == nullptr; }, 10000));
        press(QStringLiteral("Back"));
        ASSERT_TRUE(waitUntil([&] { return find("pdfConverterPage") == nullptr; }));
    }

    QTemporaryDir home;
    QByteArray oldHome;
    FakeAppHost host;
    FakePdfServices* services = nullptr;
    // The folder is the compile-time MORPH_SCREENSHOT_DIR string joined with "/pdf".
    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR "/pdf");
};

TEST_F(PdfPageScreenshots, eachViewInTheWideAndTheNarrowLayout) {
    // The same fixture serves both passes: the wide walk ends back on the home page, and the
    // narrow one starts there at 700 pixels wide.
    host.root->resize(1280, 720);
    walkThrough(QStringLiteral("wide"));
    host.root->resize(700, 720);
    processEventsFor(100);
    walkThrough(QStringLiteral("narrow"));
}

}  // namespace
