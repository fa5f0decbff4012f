// The PDF converter page over the fake services: its three views, the gallery, the names and keys a
// user of assistive technology has, and pictures of each for a person to look at
// (build/screenshots/pdf/*.png).
#include "pdf_converters/pdf_converter_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "fake_pdf_services.h"
#include "frame/pdf_converter_pages.h"
#include "pdf_converters/page_views.h"
#include "state/navigator.h"
#include "test_application.h"
#include "ui/gallery_view.h"

namespace {

const QSizeF kLetter(612, 792);

class PdfPageTest : public testing::Test {
protected:
    void SetUp() override {
        testApplication();
        auto owned = std::make_unique<FakePdfServices>();
        services = owned.get();
        services->recorder().drawPages = true;
        PdfJobServices::setInstance(std::move(owned));
        for (int i = 0; i < 4; ++i) pages.push_back(kLetter);
        services->recorder().documents[services->root.filePath("four.pdf")] = FakeDocument{pages, {}, false};
        navigatorOwner = std::make_unique<state::Navigator>();
        navigator().resize(420, 760);
        navigator().show();
    }
    void TearDown() override {
        navigator().close();
        while (navigator().pop()) processEventsFor(10);
        processEventsFor(20);
        navigatorOwner.reset();
        processEventsFor(10);
        controllers.clear();
        PdfJobServices::setInstance(nullptr);
    }

    PdfConverterPageState* open(PdfConverterController& controller) {
        navigator().push([&controller] { return new PdfConverterPageState(&controller); });
        processEventsFor(50);
        return navigator().findChild<PdfConverterPageState*>();
    }

    template <class T = QWidget>
    T* find(const char* name) {
        return navigator().findChild<T*>(QString::fromLatin1(name));
    }

    void pickAndConvert(PdfConverterController& controller) {
        services->pickAnswers.push_back(services->root.filePath("four.pdf"));
        QCoro::waitFor(controller.pickPdf());
        QCoro::waitFor(controller.convertPdf());
        processEventsFor(50);
    }

    void shoot(const char* name) {
        processEventsFor(80);
        const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR "/pdf");
        QDir().mkpath(folder);
        EXPECT_TRUE(navigator().grab().save(folder + "/" + name + ".png")) << name;
    }

    state::Navigator& navigator() { return *navigatorOwner; }

    // Controllers outlive the pages that show them: the fixture holds them past the navigator.
    template <class C>
    C& make() {
        controllers.push_back(std::make_unique<C>());
        return static_cast<C&>(*controllers.back());
    }
    std::vector<std::unique_ptr<PdfConverterController>> controllers;

    FakePdfServices* services = nullptr;
    std::vector<QSizeF> pages;
    std::unique_ptr<state::Navigator> navigatorOwner;
};

TEST_F(PdfPageTest, pickViewFirstLookThenThumbnail) {
    auto& controller = make<PdfToPngController>();
    open(controller);
    EXPECT_TRUE(find("imageSelect"));
    EXPECT_FALSE(find("pdfThumbnail"));
    auto* select = find<QAbstractButton>("selectPdfFile");
    auto* convert = find<QAbstractButton>("convertButton");
    ASSERT_TRUE(select && convert);
    EXPECT_EQ(select->accessibleName(), "Select Pdf File");
    EXPECT_EQ(convert->text(), "Convert to PNG");
    shoot("pick_first_look");

    // From the keyboard: Tab to "Select Pdf File", Space picks.
    services->pickAnswers.push_back(services->root.filePath("four.pdf"));
    navigator().activateWindow();
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return controller.previewFile.peek().has_value(); }));
    processEventsFor(50);
    EXPECT_TRUE(find("pdfThumbnail"));
    auto* badge = find<QLabel>("pdfBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "PDF");
    EXPECT_TRUE(waitUntil([&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == "selectPdfFile";
    })) << "the rebuilt view gives the focus back to the button that had it";
    shoot("pick_with_thumbnail");
}

TEST_F(PdfPageTest, thePickAreaIsFourTenthsOfTheWindowsHeightAndFollowsIt) {
    auto& controller = make<PdfToGifController>();
    open(controller);
    ASSERT_TRUE(find("pickArea"));
    EXPECT_TRUE(waitUntil([&] { return find("pickArea")->height() == 304; })) << find("pickArea")->height();
    navigator().resize(420, 600);
    EXPECT_TRUE(waitUntil([&] { return find("pickArea")->height() == 240; })) << find("pickArea")->height();
    // A body built again while the page is on screen keeps the share.
    controller.pdfPath = services->root.filePath("four.pdf");
    EXPECT_TRUE(
        waitUntil([&] { return find("uploadPlaceholder") && find("uploadPlaceholder")->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return find("pickArea")->height() == 240; })) << find("pickArea")->height();
}

TEST_F(PdfPageTest, convertWithoutAPdfAsksForOne) {
    auto& controller = make<PdfToBmpController>();
    open(controller);
    QTest::keyClick(find<QAbstractButton>("convertButton"), Qt::Key_Space);
    processEventsFor(50);
    auto* dialog = find("fileRequiredDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->accessibleName(), "File required");
    auto* message = find<QLabel>("fileRequiredText");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Please select a PDF (.pdf) file to continue.");
    EXPECT_FALSE(controller.isConverting.peek());
}

TEST_F(PdfPageTest, progressViewShowsPercentAndPagesListed) {
    auto& controller = make<PdfToTiffController>();
    open(controller);
    controller.isConverting = true;
    controller.pages.append(services->temporary + "/page_1.tiff");
    controller.progress = 1.0 / 3;
    processEventsFor(50);
    ASSERT_TRUE(find("progressView"));
    EXPECT_EQ(find<QLabel>("progressPercent")->text(), "33%");
    EXPECT_EQ(find<QLabel>("progressText")->text(), "Converting page 1...");
    shoot("progress");
    controller.isConverting = false;
}

TEST_F(PdfPageTest, resultsGridOpensTheGalleryAndDownloadEndsInTheFirstLook) {
    auto& controller = make<PdfToPngController>();
    open(controller);
    pickAndConvert(controller);
    ASSERT_TRUE(waitUntil([&] { return find("resultsView") && find("pageCell2"); }));
    auto* download = find<QAbstractButton>("downloadZip");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->accessibleName(), "Download ZIP");
    auto* third = find<QAbstractButton>("pageCell2");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->accessibleName(), "Page 3");
    shoot("results");

    QTest::keyClick(third, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return find("galleryTitle") != nullptr; }));
    auto* gallery = find<PageGalleryPage>("pageGallery");
    ASSERT_TRUE(gallery);
    EXPECT_EQ(find<QLabel>("galleryTitle")->text(), "Current Image 3");
    EXPECT_EQ(find<QLabel>("galleryTotal")->text(), "Total 4");
    auto* view = find<ui::GalleryView>("galleryView");
    ASSERT_TRUE(view);
    shoot("gallery");
    view->setScale(1000);
    EXPECT_DOUBLE_EQ(view->scale(), view->maximumScale());
    view->setScale(0);
    EXPECT_DOUBLE_EQ(view->scale(), view->minimumScale());
    view->goToPage(3, false);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("galleryTitle")->text() == "Current Image 4"; }, 20000));
    view->goToPage(4, false);  // past the last page: stays
    processEventsFor(50);
    EXPECT_EQ(find<QLabel>("galleryTitle")->text(), "Current Image 4");
    navigator().pop();
    processEventsFor(100);
    ASSERT_TRUE(find("downloadZip"));

    // Busy while saving: the button takes no press.
    controller.isSaving = true;
    EXPECT_TRUE(waitUntil([&] { return find("downloadZip") && !find("downloadZip")->isEnabled(); }));
    controller.isSaving = false;
    ASSERT_TRUE(waitUntil([&] { return find("downloadZip") && find("downloadZip")->isEnabled(); }));

    QDir().mkpath(*services->downloads);
    QTest::keyClick(find<QAbstractButton>("downloadZip"), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return find("savedDialog") != nullptr; }, 20000));
    EXPECT_EQ(QDir(*services->downloads).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return find("imageSelect") != nullptr; }))
        << "the pick view in its first look";
}

TEST_F(PdfPageTest, theGalleryPagesFromTheKeyboardSaysWhereItIsAndEscapeClosesIt) {
    auto& controller = make<PdfToJpgController>();
    open(controller);
    pickAndConvert(controller);
    ASSERT_TRUE(waitUntil([&] { return find("pageCell1") != nullptr; }));
    navigator().activateWindow();
    QTest::keyClick(find<QAbstractButton>("pageCell1"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
    auto* view = find<ui::GalleryView>("galleryView");
    auto* title = find<QLabel>("galleryTitle");
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); })) << "the keys reach the pages at once";

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Page images");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find("galleryTotal"))->text(QAccessible::Name),
              "Total 4");

    struct Step {
        Qt::Key key;
        QString title;
    };
    const Step steps[] = {{Qt::Key_Right, "Current Image 3"}, {Qt::Key_PageDown, "Current Image 4"},
                          {Qt::Key_Right, "Current Image 4"}, {Qt::Key_Home, "Current Image 1"},
                          {Qt::Key_Left, "Current Image 1"},  {Qt::Key_End, "Current Image 4"},
                          {Qt::Key_PageUp, "Current Image 3"}};
    for (const Step& step : steps) {
        QTest::keyClick(view, step.key);
        EXPECT_TRUE(waitUntil([&] { return title->text() == step.title; })) << step.title.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name), step.title);
        EXPECT_EQ(accessible->text(QAccessible::Description), step.title + ", Total 4");
    }
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_GT(view->scale(), view->minimumScale());

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find("galleryView") == nullptr;
    }));
    EXPECT_TRUE(find("resultsView")) << "back on the converter page, which stays as it was";
}

TEST_F(PdfPageTest, theTiffRowsCellsShowABrokenImageForWhatCannotBeDecoded) {
    QFile broken(services->temporary + "/page_1.tiff");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a tiff");
    broken.close();
    PageCell cell(broken.fileName(), 0, {true, true});
    cell.resize(150, 200);
    const QImage shot = cell.grab().toImage();
    // White background, and something drawn in the middle: the icon.
    EXPECT_EQ(shot.pixelColor(20, 100), QColor(Qt::white));
    bool drawn = false;
    for (int x = 55; x < 95 && !drawn; ++x)
        for (int y = 80; y < 120 && !drawn; ++y) drawn = shot.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);
}

TEST_F(PdfPageTest, thePageObjectTakesItsControllerFromTheRegistry) {
    morphello::PdfToGifPage page;
    std::unique_ptr<QWidget> first(page.build());
    std::unique_ptr<QWidget> second(page.build());
    auto* a = static_cast<PdfConverterPageState*>(first.get());
    auto* b = static_cast<PdfConverterPageState*>(second.get());
    EXPECT_EQ(a->controller(), b->controller());
    EXPECT_EQ(a->controller(), state::find<PdfToGifController>());
}

}  // namespace
