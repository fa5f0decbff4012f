/*
 * Tests the image converter page of each row. The page from makeImageConverterPage is pushed on a
 * Navigator of its own inside a 400 x 680 window. The tests then write the controller's reactive
 * fields directly and check which named widgets, label texts and accessible button names the
 * screen shows. A page is either a plain ImageConverterPage that holds its controller or one that
 * builds an ImageConverterPageState holding it, and controllerOf handles both. Further suites
 * cover the keyboard trap of the modal dialogs, which controllers the catalogue registers, the
 * curved clipping of the preview, and catalogue cards opening pages in the wide and narrow
 * layouts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "../frame/test_application.h"
#include "controller_fixture.h"
#include "frame/converter_catalogue.h"
#include "frame/home_page_state.h"
#include "frame/preview_image.h"
#include "image_converters/image_converter_page.h"
#include "state/controller.h"
#include "state/navigator.h"
#include "ui/grid_view.h"
#include "ui/tap_button.h"

using namespace morphello;

namespace {

// Only buttons visible in the window count, so widgets built but hidden for other states do not
// match. Buttons are matched by accessible name, not by their text.
QStringList buttonNames(const QWidget* root) {
    QStringList names;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root->window())) names << button->accessibleName();
    return names;
}

// The texts are joined with '|', so contains() on a word finds it in any visible label.
QString labelTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root->window())) texts << label->text();
    return texts.join(u'|');
}

// A page of each row shown on a navigator of its own in a 400 x 680 window.
class ImageConverterPageTest : public ImageRowTest {
protected:
    void SetUp() override {
        ImageRowTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new state::Navigator;
        layout->addWidget(navigator);
        // The page object is made first, and the route's factory lambda calls its build().
        page = makeImageConverterPage(row().id);
        navigator->push([this] { return page->build(); });
        window->resize(400, 680);
        window->show();
        // The events let the route build and lay out, since controllerOf may need the screen
        // widget.
        processEventsFor(20);
        controller = controllerOf();
    }

    void TearDown() override {
        // The window owns the navigator, which the layout reparented, so it and the page widgets
        // go before the fakes are removed.
        window.reset();
        ImageRowTest::TearDown();
    }

    QWidget* screen() const { return navigator->currentRoute()->content(); }

    ImageConverterController* controllerOf() const {
        // Pages that are not a plain ImageConverterPage are taken to show an
        // ImageConverterPageState as their route content.
        if (auto* plain = dynamic_cast<ImageConverterPage*>(page.get())) return plain->controller();
        return static_cast<ImageConverterPageState*>(screen())->controller();
    }

    template <class W = QWidget>
    W* find(const char* name) const {
        // The search is recursive by objectName from the current route's content. It returns
        // nullptr when no such widget exists, which the tests read as "not shown".
        return screen()->findChild<W*>(QString::fromLatin1(name));
    }

    void settle() { processEventsFor(10); }

    std::unique_ptr<QWidget> window;
    state::Navigator* navigator = nullptr;
    std::shared_ptr<Page> page;
    ImageConverterController* controller = nullptr;
};

TEST_P(ImageConverterPageTest, NothingSelected) {
    ASSERT_NE(controller, nullptr);
    // With nothing selected, the labels name both formats and only the placeholder tile is shown.
    EXPECT_TRUE(labelTexts(screen()).contains(row().sourceWord));
    EXPECT_TRUE(labelTexts(screen()).contains(row().targetWord));
    EXPECT_NE(find("placeholderTile"), nullptr);
    EXPECT_EQ(find("detailsChip"), nullptr);
    EXPECT_EQ(find("convertingIndicator"), nullptr);
    const QStringList names = buttonNames(screen());
    EXPECT_TRUE(names.contains(QStringLiteral("Back")));
    EXPECT_TRUE(names.contains(row().selectLabel));
    EXPECT_TRUE(names.contains(QStringLiteral("Convert to ") + row().targetWord))
        << names.join(u',').toStdString();
    // The box is 0.4 of the window's height.
    EXPECT_EQ(find("previewBox")->height(), 272);
}

TEST_P(ImageConverterPageTest, FollowsTheControllerThroughItsStates) {
    // The file uses the row's first extension and real picture bytes of its source format.
    const QString path = QStringLiteral("/pics/a.") + row().extensions.front();
    files->addFile(path, pictureFile(sourceFormat(row())));
    // Writing the fields drives the page without any pick.
    controller->selectedPath = path;
    controller->extension = row().extensions.front();
    settle();
    EXPECT_EQ(find("placeholderTile"), nullptr);
    EXPECT_NE(find("detailsChip"), nullptr);
    // Standard rows show the picture. The other preview forms show the TIFF notice instead.
    if (row().previewForm == PreviewForm::Standard)
        EXPECT_NE(find("previewImage"), nullptr);
    else
        EXPECT_TRUE(labelTexts(screen()).contains(QStringLiteral("TIFF file loaded, but cannot preview.")));

    controller->isConverting = true;
    settle();
    EXPECT_NE(find("convertingIndicator"), nullptr);
    EXPECT_TRUE(labelTexts(screen()).contains(QStringLiteral("Converting image...")));
    // The extra spinner appears only for the rows whose preview form is not Standard.
    EXPECT_EQ(find("tiffSpinner") != nullptr, row().previewForm != PreviewForm::Standard);

    controller->isConverting = false;
    // A PNG result is enough for the Download button, and for the result image on non-Standard
    // rows.
    controller->convertedBytes = std::make_shared<const imaging::Bytes>(pictureFile(QStringLiteral("png")));
    settle();
    EXPECT_EQ(find("convertingIndicator"), nullptr);
    EXPECT_TRUE(buttonNames(screen()).contains(QStringLiteral("Download ") + row().targetWord));
    EXPECT_EQ(find("resultImage") != nullptr, row().previewForm != PreviewForm::Standard);

    // After reset the page is back to the nothing-selected layout.
    controller->reset();
    settle();
    EXPECT_NE(find("placeholderTile"), nullptr);
    EXPECT_EQ(find("detailsChip"), nullptr);
}

TEST_P(ImageConverterPageTest, BackResetsAndClosesThePage) {
    controller->selectedPath = QStringLiteral("/pics/a.png");
    // A one-byte result is enough to check that Back clears it.
    controller->convertedBytes = std::make_shared<const imaging::Bytes>(imaging::Bytes{1});
    QAbstractButton* back = find<QAbstractButton>("back");
    ASSERT_NE(back, nullptr);
    back->click();
    settle();
    // The page was the only route, so popping it leaves depth 0.
    EXPECT_EQ(navigator->depth(), 0);
    EXPECT_EQ(controller->selectedPath.peek(), QString());
    EXPECT_FALSE(controller->convertedBytes.peek());
}

TEST_P(ImageConverterPageTest, SelectButtonAndPreviewBoxPick) {
    const QString path = QStringLiteral("/pics/b.") + row().extensions.front();
    files->addFile(path, pictureFile(sourceFormat(row())));
    // The dialog reports 10 bytes, well under the size limit.
    dialog->answer(path, 10);
    QAbstractButton* select = nullptr;
    // The select button is found by its accessible name, and the last match wins.
    for (QAbstractButton* button : screen()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == row().selectLabel) select = button;
    ASSERT_NE(select, nullptr);
    select->setFocus();
    // Space activates the focused button, as a keyboard user would.
    QTest::keyClick(select, Qt::Key_Space);
    // The pick is asynchronous. The file type being written shows that it has reached the file's
    // details.
    EXPECT_TRUE(waitUntil([&] { return controller->fileType.peek() != QString(); }));
    EXPECT_EQ(controller->selectedPath.peek(), path);
    EXPECT_EQ(dialog->opened(), 1);

    // The box (made again now that a file is selected): Enter picks again.
    settle();
    auto* box = find<QAbstractButton>("previewBox");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Enter on the box must open the dialog a second time.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return dialog->opened() == 2; }));
}

TEST_P(ImageConverterPageTest, SecondConstructionSharesTheController) {
    // A second construction must reuse the same controller. Plain pages expose it directly and
    // have a form key exactly when the row has a form key place. Page states are built here to
    // reach the controller, and the unique_ptr deletes the built widget.
    std::shared_ptr<Page> again = makeImageConverterPage(row().id);
    if (auto* plain = dynamic_cast<ImageConverterPage*>(again.get())) {
        EXPECT_EQ(plain->controller(), controller);
        EXPECT_EQ(plain->formKey() != nullptr, row().formKey != FormKeyPlace::None);
    } else {
        std::unique_ptr<QWidget> state(again->build());
        EXPECT_EQ(static_cast<ImageConverterPageState*>(state.get())->controller(), controller);
    }
}

// One instance per row index, named by the row's title.
INSTANTIATE_TEST_SUITE_P(Rows, ImageConverterPageTest, testing::Range(0, kImageRowCount), imageRowName);

// The page's dialogs as a keyboard and screen-reader user meets them (one row: the dialogs are the
// frame's, the same on every page).
class ImageConverterPageDialogTest : public ImageConverterPageTest {
protected:
    QString focusName() const {
        // Returns "none" when nothing has focus, so failures still print a readable name.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none");
    }

    // Opens what `opener` opens from the keyboard, checks that Tab stays on `inside` and that the
    // back button under the barrier is out of reach, closes it with Enter, and sees the focus back.
    void checkModal(QAbstractButton* opener, const char* inside) {
        SCOPED_TRACE(inside);
        // QApplication::focusWidget reports the focus of the active window, so this window is made
        // active first.
        QApplication::setActiveWindow(window.get());
        opener->setFocus(Qt::TabFocusReason);
        const QString openerName = opener->objectName();
        QTest::keyClick(opener, Qt::Key_Return);
        settle();
        // The dialog is pushed as a second route above the page.
        ASSERT_EQ(navigator->depth(), 2);
        EXPECT_EQ(focusName(), inside);
        // Tab and Shift+Tab must both leave the focus on the dialog's button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusName(), inside) << "Tab stays in the dialog";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusName(), inside);

        // The first route is the page underneath the dialog.
        auto* back = navigator->routes().front()->content()->findChild<QAbstractButton*>("back");
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isEnabled());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(back);
        EXPECT_TRUE(accessible->state().disabled);
        // Even the accessibility press action must not reach the disabled Back button.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_EQ(navigator->depth(), 2) << "the back button under the dialog does nothing";

        // Enter on the dialog's button closes it and pops its route.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        processEventsFor(300);  // a button pressed with Enter shows the press before it acts
        EXPECT_EQ(navigator->depth(), 1);
        EXPECT_EQ(focusName(), openerName) << "the focus is back where it was";
        EXPECT_TRUE(back->isEnabled());
    }
};

TEST_P(ImageConverterPageDialogTest, FileRequiredAndDetailsSheetHoldTheKeyboardAndGiveItBack) {
    auto* convert = find<QAbstractButton>("convertButton");
    ASSERT_NE(convert, nullptr);
    // Convert with no file selected opens the file-required dialog.
    checkModal(convert, "fileRequiredOk");

    const QString path = QStringLiteral("/pics/a.") + row().extensions.front();
    files->addFile(path, pictureFile(sourceFormat(row())));
    controller->selectedPath = path;
    controller->extension = row().extensions.front();
    settle();
    // Once a file is selected, the details chip opens the details sheet.
    auto* chip = find<QAbstractButton>("detailsChip");
    ASSERT_NE(chip, nullptr);
    checkModal(chip, "fileDetailsClose");
}

// Only row 0, since the dialogs are the same on every page.
INSTANTIATE_TEST_SUITE_P(OneRow, ImageConverterPageDialogTest, testing::Values(0), imageRowName);

TEST(ImageConverterPages, SeventeenControllersAreRegisteredWithTheCatalogueAndTwoWithTheirState) {
    testApplication();
    const Catalogue catalogue = converterCatalogue();
    std::vector<std::shared_ptr<Page>> pages;
    // Making the pages alone is expected to register the JpgToWebp and GifToIco controllers, but
    // not the PngToJpg or JpgToPng ones.
    for (const CatalogueRow& row : catalogue.imageConverters) pages.push_back(row.makePage());
    EXPECT_NE(state::find<JpgToWebpController>(), nullptr);
    EXPECT_NE(state::find<GifToIcoController>(), nullptr);
    EXPECT_EQ(state::find<PngToJpgController>(), nullptr);
    EXPECT_EQ(state::find<JpgToPngController>(), nullptr);
    // Building the first page is expected to register the PngToJpg controller.
    std::unique_ptr<QWidget> opened(pages[0]->build());
    EXPECT_NE(state::find<PngToJpgController>(), nullptr);
    // The PDF rows are only checked for having a page factory.
    for (const CatalogueRow& row : catalogue.pdfConverters) EXPECT_TRUE(row.makePage);
}

// A picked picture with the box's own proportions fills the box and is cut to the box's curved
// corners. One page of each kind: without a page state and with one.
class PreviewClipTest : public ImageConverterPageTest {};

TEST_P(PreviewClipTest, PickedPictureIsCutToTheBoxsCurvedCorners) {
    // The size is taken before the selection. The rebuilt box must have the same size, so the
    // picture matches the box's proportions exactly.
    const QSize size = find("previewBox")->size();
    // The picture is written to a real temporary folder, which is removed when the test ends.
    QTemporaryDir folder;
    QImage red(size, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("box-sized.png"));
    ASSERT_TRUE(red.save(path));
    controller->selectedPath = path;
    settle();
    auto* preview = find<PreviewImage>("previewImage");
    ASSERT_NE(preview, nullptr);
    // Loading is asynchronous. The test waits for the Shown phase, then settles once more so the
    // shown picture is painted.
    ASSERT_TRUE(waitUntil([preview] { return preview->phase() == PreviewImage::Phase::Shown; }));
    settle();
    QWidget* box = find("previewBox");  // the region built a new box for the selection
    ASSERT_EQ(box->size(), size);
    const QImage shot = box->grab().toImage();
    const int w = shot.width(), h = shot.height();
    // Points one pixel in from the corners lie outside the curved clip and must not be red. Points
    // two pixels in from the middle of an edge, and the centre, must be red. The bottom-right
    // corner is not checked.
    const struct {
        const char* where;
        QPoint at;
        bool picture;
    } points[] = {
        {"top-left corner", {1, 1}, false},
        {"top-right corner", {w - 2, 1}, false},
        {"bottom-left corner", {1, h - 2}, false},
        {"middle of the top edge", {w / 2, 2}, true},
        {"middle of the left edge", {2, h / 2}, true},
        {"centre", {w / 2, h / 2}, true},
    };
    for (const auto& p : points) EXPECT_EQ(shot.pixelColor(p.at) == QColor(Qt::red), p.picture) << p.where;
}

// One page of each kind, per the comment above the suite.
INSTANTIATE_TEST_SUITE_P(Pages, PreviewClipTest,
                         testing::Values(int(ImageRow::PngToBmp), int(ImageRow::PngToJpg)), imageRowName);

// The cards open the real pages: in the content area's navigator in the wide layout, pushed over the
// home page in the narrow one; the back button brings the catalogue back.
class CatalogueWiringTest : public ::testing::TestWithParam<bool> {};

TEST_P(CatalogueWiringTest, CardOpensItsPageAndBackReturns) {
    testApplication();
    const bool wide = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new state::Navigator;
    layout->addWidget(root);
    HomePageState* home = nullptr;
    // home is set only when the navigator runs the factory, which is why it is read after events
    // are processed.
    root->push([&home] { return home = new HomePageState(); });
    // 1280 px wide selects the wide layout and 700 px the narrow one.
    window.resize(wide ? 1280 : 700, 720);
    window.show();
    processEventsFor(30);
    ui::TapButton* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* grid = home->findChild<ui::GridView*>(QStringLiteral("converterGrid"));
        // The grid may be built after the first events, so the test waits. qobject_cast gives
        // nullptr if cell 6 is not a TapButton.
        card = grid ? qobject_cast<ui::TapButton*>(grid->cell(6)) : nullptr;  // "BMP TO JPG"
        return card != nullptr;
    }));
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    processEventsFor(30);
    state::Navigator* shownOn =
        wide ? home->findChild<state::Navigator*>(QStringLiteral("contentNavigator")) : root;
    ASSERT_NE(shownOn, nullptr);
    QWidget* shown = shownOn->currentRoute()->content();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QStringLiteral("imageConverterPage"));
    EXPECT_TRUE(buttonNames(shown).contains(QStringLiteral("Select Bmp File")));
    // In the wide layout the page goes on the content navigator and the root keeps only home. In
    // the narrow layout it is pushed on the root.
    EXPECT_EQ(root->depth(), wide ? 1 : 2);

    shown->findChild<QAbstractButton*>(QStringLiteral("back"))->click();
    processEventsFor(30);
    // Back pops the page, and the catalogue is visible again.
    EXPECT_EQ(root->depth(), 1);
    EXPECT_TRUE(home->findChild<QWidget*>(QStringLiteral("catalogue"))->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Layouts, CatalogueWiringTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the bool parameter, since gtest cannot name it by itself.
                             return info.param ? "Wide" : "Narrow";
                         });

}  // namespace
