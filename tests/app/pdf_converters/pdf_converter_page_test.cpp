// The PDF converter page over the fake services: its three views, the gallery, the names and keys a
// user of assistive technology has, and pictures of each for a person to look at
// (build/screenshots/pdf/*.png).
#include "pdf_converters/pdf_converter_page.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "fake_pdf_services.h"
#include "frame/pdf_converter_pages.h"
#include "pdf_converters/page_views.h"
#include "state/navigator.h"
#include "test_application.h"
#include "ui/gallery_view.h"
#include "ui/grid_view.h"

namespace {

// A US Letter page in points; each document here is made of such pages.
const QSizeF kLetter(612, 792);

class PdfPageTest : public testing::Test {
protected:
    // Drawn pages give the cells and gallery real pictures to decode. The four-page document
    // four.pdf is registered, and the navigator is shown at 420 x 760.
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
    // Pages hold pointers to controllers, so every page is popped and the navigator destroyed
    // before the controllers are cleared. Events are processed between steps so that deferred
    // deletions run. The services go last.
    void TearDown() override {
        navigator().close();
        while (navigator().pop()) processEventsFor(10);
        processEventsFor(20);
        navigatorOwner.reset();
        processEventsFor(10);
        controllers.clear();
        PdfJobServices::setInstance(nullptr);
    }

    // The page keeps a pointer to the controller, so the controller must outlive it, which make()
    // ensures. Returns the first converter page found under the navigator.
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
        // Lets the page rebuild its views after the controller's fields change.
        processEventsFor(50);
    }

    void shoot(const char* name) {
        processEventsFor(80);
        // Waits for painting, then saves a grab of the whole window under the screenshot folder. A
        // failed save is recorded as a failed expectation without stopping the test.
        const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR "/pdf");
        QDir().mkpath(folder);
        EXPECT_TRUE(navigator().grab().save(folder + "/" + name + ".png")) << name;
    }

    state::Navigator& navigator() { return *navigatorOwner; }

    // Controllers outlive the pages that show them: the fixture holds them past the navigator.
    template <class C>
    C& make() {
        // The static_cast holds because the entry was just made as a C.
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
    // The window must be active for focusWidget to report the button that has the focus.
    navigator().activateWindow();
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Space);
    // First the preview must exist, then the card that shows its badge once the preview is
    // decoded.
    ASSERT_TRUE(waitUntil([&] { return controller.previewFile.peek().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("pdfBadge") != nullptr; })) << "the card, once decoded";
    EXPECT_TRUE(find("pdfThumbnail")->isVisible());
    auto* badge = find<QLabel>("pdfBadge");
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
    // Four tenths of 760 is 304; after resizing to 600 it is 240.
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
    // Converting with no pick opens the file-required dialog and starts no conversion.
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
    // The fields are set directly, with no conversion running. isConverting selects the progress
    // view, 1/3 shows as 33%, and one listed page gives "Converting page 1...".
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
    // Cell names are zero-based, so pageCell2 is the third page, named "Page 3" for assistive
    // technology.
    ASSERT_TRUE(waitUntil([&] { return find("resultsView") && find("pageCell2"); }));
    auto* download = find<QAbstractButton>("downloadZip");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->accessibleName(), "Download ZIP");
    auto* third = find<QAbstractButton>("pageCell2");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->accessibleName(), "Page 3");
    shoot("results");

    // Space opens the gallery at that cell's page.
    QTest::keyClick(third, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return find("galleryTitle") != nullptr; }));
    auto* gallery = find<PageGalleryPage>("pageGallery");
    ASSERT_TRUE(gallery);
    EXPECT_EQ(find<QLabel>("galleryTitle")->text(), "Current Image 3");
    EXPECT_EQ(find<QLabel>("galleryTotal")->text(), "Total 4");
    auto* view = find<ui::GalleryView>("galleryView");
    ASSERT_TRUE(view);
    shoot("gallery");
    // setScale clamps to the range from minimumScale to maximumScale.
    view->setScale(1000);
    EXPECT_DOUBLE_EQ(view->scale(), view->maximumScale());
    view->setScale(0);
    EXPECT_DOUBLE_EQ(view->scale(), view->minimumScale());
    // goToPage is zero-based, so 3 shows "Current Image 4". With four pages, 4 is out of range and
    // the title stays.
    view->goToPage(3, false);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("galleryTitle")->text() == "Current Image 4"; }, 20000));
    view->goToPage(4, false);  // past the last page: stays
    processEventsFor(50);
    EXPECT_EQ(find<QLabel>("galleryTitle")->text(), "Current Image 4");
    // Popping the gallery returns to the converter page with its results.
    navigator().pop();
    processEventsFor(100);
    ASSERT_TRUE(find("downloadZip"));

    // Busy while saving: the button takes no press.
    controller.isSaving = true;
    EXPECT_TRUE(waitUntil([&] { return find("downloadZip") && !find("downloadZip")->isEnabled(); }));
    controller.isSaving = false;
    ASSERT_TRUE(waitUntil([&] { return find("downloadZip") && find("downloadZip")->isEnabled(); }));

    QDir().mkpath(*services->downloads);
    // With Downloads present, the save writes one archive, shows the saved dialog, and the page
    // returns to the pick view.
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
    // Return on pageCell1 opens the gallery at page 2, with the keyboard focus on the view.
    QTest::keyClick(find<QAbstractButton>("pageCell1"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
    auto* view = find<ui::GalleryView>("galleryView");
    auto* title = find<QLabel>("galleryTitle");
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); })) << "the keys reach the pages at once";

    // The view is exposed as a graphic named "Page images", whose description is the title plus ",
    // Total 4".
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
    // From page 2: Right goes to 3, PageDown to 4, Right stays at the last page, Home goes to 1,
    // Left stays at the first, End goes to 4 and PageUp to 3.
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
    // Plus zooms in from the minimum scale.
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_GT(view->scale(), view->minimumScale());

    // Escape closes the gallery. The deferred deletions are sent so that the deleted view is no
    // longer found.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find("galleryView") == nullptr;
    }));
    EXPECT_TRUE(find("resultsView")) << "back on the converter page, which stays as it was";
}

// Whether `shot` has pixels of the drawn pages' blue title bar (#2196F3) within `area`.
bool showsPageBlue(const QImage& shot, QRect area) {
    // Scans every pixel of area, edges included. A pixel matches when each channel is within 23 of
    // the title-bar blue.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - 0x21) < 24 && std::abs(c.green() - 0x96) < 24 &&
                std::abs(c.blue() - 0xF3) < 24)
                return true;
        }
    return false;
}

TEST_F(PdfPageTest, tiffPageFilesShowInTheCellsAndTheGalleryAndADamagedOneAsABrokenImage) {
    auto& controller = make<PdfToTiffController>();
    open(controller);
    pickAndConvert(controller);
    ASSERT_EQ(controller.pages.peek().size(), 4);
    ASSERT_TRUE(controller.pages.peek().first().endsWith(".tiff"));
    auto* cell = find<PageCell>("pageCell0");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(waitUntil([&] { return !cell->picture().isNull(); })) << "the TIFF page is decoded";
    EXPECT_FALSE(cell->failed());
    // The cell's size in device pixels. At a device pixel ratio of 2, a cell 150 wide allows a
    // picture up to 300 wide.
    const QSize box = (QSizeF(cell->size()) * cell->devicePixelRatioF()).toSize();
    EXPECT_LE(cell->picture().width(), box.width()) << "decoded at the size shown, not the file's";
    EXPECT_TRUE(showsPageBlue(cell->grab().toImage(), cell->rect()));
    shoot("tiff_cells_narrow");
    // The wider window widens the cell past 400, and the picture must be decoded again at the
    // larger size.
    navigator().resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] {
        auto* wide = find<PageCell>("pageCell0");
        return wide && wide->width() > 400 && wide->picture().width() > 400;
    }));
    shoot("tiff_cells_wide");
    navigator().resize(420, 760);
    ASSERT_TRUE(waitUntil([&] {
        // The cell is looked up again after the resize, since the grid may have rebuilt its cells.
        cell = find<PageCell>("pageCell0");
        return cell && cell->width() < 300;
    }));

    QTest::keyClick(cell, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
    auto* view = find<ui::GalleryView>("galleryView");
    // Waits for the first page to load before looking for blue inside its card.
    ASSERT_TRUE(waitUntil([&] { return view->isLoaded(0); }));
    EXPECT_TRUE(showsPageBlue(view->grab().toImage(), view->cardRect().toRect()));
    navigator().pop();
    processEventsFor(50);

    // A damaged page file: the white cell with the broken-image icon in its middle.
    QFile broken(services->temporary + "/page_9.tiff");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a tiff");
    broken.close();
    PageCell damaged(broken.fileName(), 0, {true, true});
    damaged.resize(150, 200);
    damaged.show();
    ASSERT_TRUE(waitUntil([&] { return damaged.failed(); }));
    const QImage shot = damaged.grab().toImage();
    // The cell stays white away from its middle. The grey icon is searched in a 40 x 40 square
    // around the middle of the 150 x 200 cell.
    EXPECT_EQ(shot.pixelColor(20, 100), QColor(Qt::white));
    bool icon = false;
    for (int x = 55; x < 95 && !icon; ++x)
        for (int y = 80; y < 120 && !icon; ++y) icon = shot.pixelColor(x, y) == QColor(0x9E, 0x9E, 0x9E);
    EXPECT_TRUE(icon);
}

TEST_F(PdfPageTest, aGridOf300PagesHoldsOnlyThePicturesNearTheViewFromEndToEnd) {
    // 300 page files of one JPEG of 600 x 800.
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(QColor(0x21, 0x96, 0xF3));
    auto& controller = make<PdfToJpgController>();
    QList<QString> files;
    for (int n = 1; n <= 300; ++n) {
        files.append(services->temporary + QStringLiteral("/page_%1.jpg").arg(n));
        ASSERT_TRUE(page.save(files.last(), "JPEG"));
    }
    open(controller);
    // The files are listed directly, with no conversion.
    controller.pages.assign(files);
    ASSERT_TRUE(waitUntil([&] { return find("resultsGrid") != nullptr; }));
    auto* grid = find<ui::GridView>("resultsGrid");
    QScrollBar* bar = grid->verticalScrollBar();
    // With two cells a row, cell 2 starts the next row, so this is the height of a row plus its
    // spacing.
    const int pitch = grid->cellRect(2).top() - grid->cellRect(0).top();
    int pictures = 0;
    // After each scroll, every cell that exists must lie within one pitch of the visible band;
    // decoded pictures are counted across all the checks.
    const auto check = [&](const char* where) {
        processEventsFor(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int top = bar->value(), bottom = top + grid->viewport()->height();
        for (PageCell* cell : grid->findChildren<PageCell*>()) {
            const QRect rect = cell->geometry();
            EXPECT_TRUE(rect.bottom() >= top - pitch && rect.top() < bottom + pitch)
                << where << ": " << cell->objectName().toStdString() << " is far from the view";
            if (!cell->picture().isNull()) ++pictures;
            // At the cell's size (as it was when asked for: the scroll bar may have come since).
            EXPECT_LE(cell->picture().width(), cell->width() * cell->devicePixelRatioF() * 1.1);
        }
        // Rows in view (at most one more for a part row) and one either side, two cells a row.
        const int rows = grid->viewport()->height() / pitch + 2;
        EXPECT_LE(grid->findChildren<PageCell*>().size(), (rows + 2) * 2) << where;
    };
    // Scrolls down in steps of 300 to the end, checking at each step, then back up to the top.
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 300);
        check("down");
    }
    ASSERT_TRUE(waitUntil([&] {
        auto* last = find<PageCell>("pageCell299");
        return last && !last->picture().isNull();
    })) << "the last page shows";
    while (bar->value() > 0) {
        bar->setValue(bar->value() - 300);
        check("up");
    }
    EXPECT_GT(pictures, 0);
    ASSERT_TRUE(waitUntil([&] {
        auto* first = find<PageCell>("pageCell0");
        return first && !first->picture().isNull();
    })) << "the first page shows again";
}

TEST_F(PdfPageTest, theGalleryTitleFitsItsNumberAndThePagesAreReadAtEachPageChange) {
    auto& controller = make<PdfToPngController>();
    // Adds eight pages to the four from SetUp, which makes twelve.
    for (int i = 4; i < 12; ++i) pages.push_back(kLetter);
    services->recorder().documents[services->root.filePath("twelve.pdf")] = FakeDocument{pages, {}, false};
    open(controller);
    services->pickAnswers.push_back(services->root.filePath("twelve.pdf"));
    QCoro::waitFor(controller.pickPdf());
    QCoro::waitFor(controller.convertPdf());
    ASSERT_TRUE(waitUntil([&] { return find("pageCell0") != nullptr; }));
    QTest::keyClick(find<QAbstractButton>("pageCell0"), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
    auto* view = find<ui::GalleryView>("galleryView");
    auto* title = find<QLabel>("galleryTitle");
    auto* total = find<QLabel>("galleryTotal");
    EXPECT_EQ(total->text(), "Total 12");
    // Indices 1, 9 and 10 show titles 2, 10 and 11; the two-digit titles must fit their width
    // without being cut.
    for (const int index : {1, 9, 10}) {
        view->goToPage(index, false);
        const QString expected = QStringLiteral("Current Image %1").arg(index + 1);
        ASSERT_TRUE(waitUntil([&] { return title->text() == expected; })) << expected.toStdString();
        processEventsFor(20);
        EXPECT_GE(title->width(), title->sizeHint().width()) << expected.toStdString() << " is not cut";
        if (index == 9) {
            ASSERT_TRUE(waitUntil([&] { return view->isLoaded(9); }));
            shoot("gallery_page_10_narrow");
            navigator().resize(1280, 720);
            ASSERT_TRUE(waitUntil([&] { return view->width() > 1000 && view->isLoaded(9); }));
            processEventsFor(100);
            shoot("gallery_page_10_wide");
            navigator().resize(420, 760);
            processEventsFor(50);
        }
    }
    // The controller's own list: an entry added while the gallery is open shows at the next page change.
    controller.pages.append(controller.pages.peek().first());
    processEventsFor(20);
    EXPECT_EQ(total->text(), "Total 12") << "not before the gallery builds again";
    view->goToPage(11, false);
    ASSERT_TRUE(waitUntil([&] { return title->text() == "Current Image 12"; }));
    EXPECT_EQ(total->text(), "Total 13");
    EXPECT_EQ(view->count(), 13);
    // Emptied meanwhile (the save's reset): the next page change shows no page and nothing fails.
    controller.pages.clear();
    view->goToPage(10, false);
    ASSERT_TRUE(waitUntil([&] { return total->text() == "Total 0"; }));
    EXPECT_EQ(view->count(), 0);
    view->grab();
}

TEST_F(PdfPageTest, downloadCompleteComesUnderTheGalleryButNotForAPageThatWasLeft) {
    // One round stays on the page and one leaves it while the archive is written.
    for (const bool leave : {false, true}) {
        auto& controller = make<PdfToPngController>();
        open(controller);
        pickAndConvert(controller);
        QDir().mkpath(*services->downloads);
        ASSERT_TRUE(waitUntil([&] { return find("pageCell1") != nullptr; }));
        // Left once every entry is in the archive: it is still written, with no dialog for the page.
        services->onEncodeZip = [&] {
            if (leave) navigator().pop();
        };
        auto* download = find<QAbstractButton>("downloadZip");
        QTest::keyClick(download, Qt::Key_Space);
        // The save waits for its worker, so isSaving is already true after the key press.
        ASSERT_TRUE(controller.isSaving.peek());
        if (!leave) {
            // A cell tapped while the archive is written.
            QTest::keyClick(find<QAbstractButton>("pageCell1"), Qt::Key_Space);
            ASSERT_TRUE(waitUntil([&] { return find("galleryView") != nullptr; }));
        }
        ASSERT_TRUE(waitUntil([&] { return !controller.isSaving.peek(); }, 20000));
        ASSERT_TRUE(controller.isZipSaved.peek()) << services->errors().join("; ").toStdString();
        EXPECT_TRUE(controller.pages.peek().isEmpty());
        processEventsFor(100);
        // The saved dialog appears only when the page is still shown, and it comes under the open
        // gallery.
        EXPECT_EQ(find("savedDialog") != nullptr, !leave)
            << (leave ? "left: no dialog" : "under the gallery");
        if (!leave) {
            shoot("saved_over_gallery");
            EXPECT_TRUE(find("galleryView")) << "the gallery stays";
        }
        while (navigator().pop()) processEventsFor(20);
        processEventsFor(50);
        // Clears the hook, which captures this round's leave by reference.
        services->onEncodeZip = nullptr;
    }
}

TEST_F(PdfPageTest, thePageObjectTakesItsControllerFromTheRegistry) {
    // Each build makes a new page, and both take the one controller registered for
    // PdfToGifController.
    morphello::PdfToGifPage page;
    std::unique_ptr<QWidget> first(page.build());
    std::unique_ptr<QWidget> second(page.build());
    auto* a = static_cast<PdfConverterPageState*>(first.get());
    auto* b = static_cast<PdfConverterPageState*>(second.get());
    EXPECT_EQ(a->controller(), b->controller());
    EXPECT_EQ(a->controller(), state::find<PdfToGifController>());
}

}  // namespace
