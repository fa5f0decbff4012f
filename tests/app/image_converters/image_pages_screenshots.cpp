// Saves pictures of the image converter pages in each state of their regions, wide (in the content
// area) and narrow (pushed over the home page), for a person to look at:
// build/screenshots/image_pages/<layout>_<page>_<state>.png, plus the details sheet, the "File
// required" dialog, the saved dialog and an error snack bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "../frame/fake_app_host.h"
#include "../frame/test_application.h"
#include "engine/module/bindings.h"
#include "fake_clock.h"
#include "frame/error_snackbar.h"
#include "frame/home_page_state.h"
#include "frame/main.h"
#include "image_converters/image_converter_controller.h"
#include "imaging/codecs.h"
#include "state/controller.h"
#include "state/navigator.h"
#include "ui/grid_view.h"
#include "ui/tap_button.h"
#include "worker_fixtures.h"

using namespace morphello;

namespace {

// Samples every third pixel in each direction and stops once enough distinct colours have been
// seen, so the result is at most enough.
int colourCount(const QImage& image, int enough) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < enough; y += 3)
        for (int x = 0; x < image.width() && seen.size() < enough; x += 3) seen.insert(image.pixel(x, y));
    return seen.size();
}

class ImagePageScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        // HOME is pointed at the temporary directory, so anything the app writes under the home
        // folder stays in the test. TearDown restores the old value.
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // The host must be registered before main runs, because main builds its window into
        // host.root.
        vellum::client::setAppHost(&host);
        QCoro::waitFor(morphello::main());
        ASSERT_NE(host.root, nullptr);
        folder = QStringLiteral(MORPH_SCREENSHOT_DIR "/image_pages");
        QDir().mkpath(folder);
        picture = home.filePath(QStringLiteral("lake.png"));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An 800 x 600 gradient stored as lake.png is the file the pages treat as selected.
        const imaging::Bytes png = imaging::encodePng(gradientPicture(800, 600, 3));
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
    }

    void TearDown() override {
        // The window is destroyed before the host is unregistered.
        host.root.reset();
        vellum::client::setAppHost(nullptr);
        qputenv("HOME", oldHome);
    }

    void shoot(const QString& name) {
        // Gives layout and repainting 150 ms of events, so the grab shows the state just set.
        processEventsFor(150);
        const QImage shot = host.root->grab().toImage();
        // More than 16 distinct colours out of a cap of 64 means the grab is not blank or a flat
        // fill.
        EXPECT_GT(colourCount(shot, 64), 16) << name.toStdString();
        EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    }

    void openCard(int index) {
        auto* homePage = host.root->findChild<HomePageState*>();
        ui::TapButton* card = nullptr;
        // Polls until the grid exists and its cell at index is a TapButton, since the home page
        // may still be building.
        ASSERT_TRUE(waitUntil([&] {
            auto* grid = homePage->findChild<ui::GridView*>(QStringLiteral("converterGrid"));
            card = grid ? qobject_cast<ui::TapButton*>(grid->cell(index)) : nullptr;
            return card != nullptr;
        }));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        processEventsFor(100);
    }

    // Returns the first visible button whose accessible name starts with prefix, or nullptr if
    // there is none.
    QAbstractButton* button(const QString& prefix) const {
        for (QAbstractButton* candidate : host.root->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && candidate->accessibleName().startsWith(prefix)) return candidate;
        return nullptr;
    }

    // Shows `controller`'s page in each state of its regions.
    void shootStates(ImageConverterController* controller, const QString& prefix) {
        // Starts from an empty page whatever the previous page or layout left behind.
        controller->reset();
        shoot(prefix + QStringLiteral("_1_nothing_selected"));
        // Fields are set directly, with no file dialog or decode, so each state can be shown
        // without running a conversion.
        controller->selectedPath = picture;
        controller->fileName = QStringLiteral("lake.png");
        controller->extension = QStringLiteral("png");
        controller->fileSize = QStringLiteral("1.21 MB");
        controller->fileType = QStringLiteral("800 x 600");
        controller->dateTaken = QStringLiteral("Wednesday, December 16, 2026 03:05 PM");
        shoot(prefix + QStringLiteral("_2_file_selected"));
        controller->isConverting = true;
        shoot(prefix + QStringLiteral("_3_converting"));
        // The converting flag is cleared before the result bytes are set, so the result state is
        // not drawn under the converting indicator.
        controller->isConverting = false;
        controller->convertedBytes =
            std::make_shared<const imaging::Bytes>(imaging::encodeJpeg(gradientPicture(800, 600, 3)));
        shoot(prefix + QStringLiteral("_4_result"));
        controller->isSaving = true;
        shoot(prefix + QStringLiteral("_5_saving"));
        // Leaves the controller empty after the shots.
        controller->reset();
    }

    QTemporaryDir home;
    QByteArray oldHome;
    FakeAppHost host;
    QString folder;
    QString picture;
};

TEST_F(ImagePageScreenshots, WideAndNarrowInEveryState) {
    for (const bool wide : {true, false}) {
        const QString layout = wide ? QStringLiteral("wide") : QStringLiteral("narrow");
        // Wide fits the page in the content area; the narrow size makes the page slide over the
        // home page.
        host.root->resize(wide ? QSize(1280, 720) : QSize(600, 760));
        processEventsFor(100);

        openCard(6);  // "BMP TO JPG"
        shootStates(state::find<BmpToJpgController>(), layout + QStringLiteral("_bmp_to_jpg"));
        // Returns to the home page so the next openCard finds the grid.
        button(QStringLiteral("Back"))->click();
        processEventsFor(100);

        openCard(7);  // "TIFF TO PNG"
        shootStates(state::find<TiffToPngController>(), layout + QStringLiteral("_tiff_to_png"));
        button(QStringLiteral("Back"))->click();
        processEventsFor(100);
    }
}

TEST_F(ImagePageScreenshots, SheetDialogsAndSnackBar) {
    host.root->resize(1280, 720);
    processEventsFor(100);
    openCard(0);  // "PNG To JPG"
    auto* controller = state::find<PngToJpgController>();
    ASSERT_NE(controller, nullptr);

    // No file is selected yet, so converting brings up the file required dialog.
    button(QStringLiteral("Convert to "))->click();
    shoot(QStringLiteral("dialog_file_required"));
    // Escape goes to the focused widget when there is one. An OK button still showing afterwards
    // is clicked as a second way to close the dialog.
    QTest::keyClick(host.root->focusWidget() ? host.root->focusWidget() : host.root.get(), Qt::Key_Escape);
    if (QAbstractButton* ok = button(QStringLiteral("OK"))) ok->click();
    processEventsFor(50);

    controller->selectedPath = picture;
    controller->fileName = QStringLiteral("lake.png");
    controller->extension = QStringLiteral("png");
    controller->fileSize = QStringLiteral("1.21 MB");
    controller->fileType = QStringLiteral("800 x 600");
    controller->dateTaken = QStringLiteral("Wednesday, December 16, 2026 03:05 PM");
    processEventsFor(50);
    // The details sheet is shot only if the chip exists. The chip may itself be the button, or it
    // may hold one.
    if (QWidget* chip = host.root->findChild<QWidget*>(QStringLiteral("detailsChip"))) {
        auto* tappable = qobject_cast<QAbstractButton*>(chip) ? qobject_cast<QAbstractButton*>(chip)
                                                              : chip->findChild<QAbstractButton*>();
        if (tappable) tappable->click();
        shoot(QStringLiteral("sheet_file_details"));
        if (QAbstractButton* close = button(QStringLiteral("Close"))) close->click();
        processEventsFor(50);
    }

    // A finished download: the saved dialog (the clock stands still, so it stays up).
    QDir().mkpath(home.filePath(QStringLiteral("Downloads")));
    // Downloads go to a folder inside the temporary home, so the test can see the saved file
    // appear.
    qputenv("XDG_DOWNLOAD_DIR", home.filePath(QStringLiteral("Downloads")).toLocal8Bit());
    // With the fake clock installed, time moves only through advance, so the saved dialog does not
    // time out before the shot.
    FakeClock& clock = FakeClock::install();
    controller->convertedBytes =
        std::make_shared<const imaging::Bytes>(imaging::encodeJpeg(gradientPicture(80, 60, 3)));
    processEventsFor(50);
    button(QStringLiteral("Download "))->click();
    clock.advance(std::chrono::seconds(1));
    // Waits for the saved file, so the shot is taken after the save has finished.
    ASSERT_TRUE(waitUntil([&] { return !QDir(home.filePath(QStringLiteral("Downloads"))).isEmpty(); }));
    shoot(QStringLiteral("dialog_saved"));
    FakeClock::uninstall();
    qunsetenv("XDG_DOWNLOAD_DIR");

    showError(
        QStringLiteral("The image could not be saved: Cannot write /home/user/Downloads/IMG_20261216_QZ.jpg: "
                       "No space left on device"));
    // Gives the snack bar 1.2 s of events to appear before the shot.
    processEventsFor(1200);
    shoot(QStringLiteral("snackbar_error"));
}

}  // namespace
