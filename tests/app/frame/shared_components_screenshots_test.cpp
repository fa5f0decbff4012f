// Saves pictures of the shared components as a page shows them, for a person to look at:
// build/screenshots/saved_dialog.png, error_snackbar.png, file_details_sheet.png, file_required.png (opened
// by a tap), file_required_keyboard.png (opened from the keyboard), action_buttons.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include "fake_clock.h"
#include "frame/convert_button.h"
#include "frame/error_snackbar.h"
#include "frame/file_details_chip.h"
#include "frame/saved_dialog.h"
#include "shown_page.h"
#include "test_application.h"

namespace {

// Grabs the whole shell rather than the page, so dialogs, sheets and snack bars shown over the
// page are in the picture; the folder is created on every call, which also works when it already
// exists.
void shoot(ShownPage& window, const QString& name) {
    processEventsFor(100);
    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QImage shot = window.shell().grab().toImage();
    // A null image means the grab failed; the save is still checked so the name appears in the
    // failure.
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + "/" + name)) << name.toStdString();
}

}  // namespace

TEST(SharedComponentScreenshots, savedDialog) {
    // With the fake clock installed, the dialog's two-second timer cannot run out during the 100
    // ms wait in shoot; there is no fixture here, so the clock is removed by hand at the end.
    FakeClock::install();
    ShownPage window;
    morphello::showSavedDialog(window.page());
    shoot(window, "saved_dialog.png");
    FakeClock::uninstall();
}

TEST(SharedComponentScreenshots, errorSnackbar) {
    ShownPage window;
    // Takes no widget to show from; the ShownPage window is the one window open for it to appear
    // in.
    morphello::showErrorSnackbar("File Too Large",
                                 "Please select a file smaller than 50MB for better performance.");
    shoot(window, "error_snackbar.png");
}

TEST(SharedComponentScreenshots, fileDetailsSheet) {
    ShownPage window;
    auto* chip =
        new morphello::FileDetailsChip(true,
                                       {"holiday-at-the-seaside-with-a-rather-long-name.png", "2.4 MB",
                                        "1920 x 1080", "png", "Wednesday, December 16, 2026 03:05 PM"},
                                       window.page());
    // The chip must be shown and laid out before click() is sent, or the details sheet would not
    // open from a visible widget.
    chip->show();
    processEventsFor(0);
    chip->click();
    shoot(window, "file_details_sheet.png");
}

// Opened by a mouse tap on the convert button (no focus ring on "OK"), and from the keyboard (the ring).
TEST(SharedComponentScreenshots, fileRequired) {
    // Each pass builds its own window, so the first one is destroyed before the keyboard version
    // is made and the two pictures do not share state.
    for (const bool byKeyboard : {false, true}) {
        ShownPage window;
        // hasFile is false, so pressing the button shows the file-required dialog instead of
        // converting.
        auto* button = new morphello::ConvertButton({.hasFile = false,
                                                     .targetLabel = "JPG",
                                                     .sourceLabel = "Jif",
                                                     .onConvert = [] {},
                                                     .onDownload = [] {}},
                                                    window.page());
        // The page has no layout, so the button is given its place and size directly.
        button->setGeometry(24, 24, 400, 54);
        button->show();
        processEventsFor(0);
        if (byKeyboard) {
            // Presses Tab up to ten times until the button has the focus, then Space presses it:
            // the keyboard path that leaves the focus ring on the dialog's OK button.
            for (int i = 0; i < 10 && !button->hasFocus(); ++i)
                QTest::keyClick(button->window(), Qt::Key_Tab);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            // A mouse press, which leaves no focus ring.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        shoot(window, byKeyboard ? "file_required_keyboard.png" : "file_required.png");
    }
}

// One column with a white action button and four convert button states: no file, a file,
// converting and converted.
TEST(SharedComponentScreenshots, actionButtons) {
    ShownPage window;
    // The layout is set on the page itself, so every widget added to it is shown on the page from
    // the top down.
    auto* column = new QVBoxLayout(window.page());
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new morphello::ActionButton({.label = "Select Png File",
                                                   .backgroundColor = Qt::white,
                                                   .onPressed = [] {},
                                                   .borderColor = QColor(0x9E, 0x9E, 0x9E),
                                                   .svgAsset = "assets/svg/pick_image.svg",
                                                   .svgColor = Qt::black,
                                                   .textStyle = {.color = Qt::black}}));
    column->addWidget(new morphello::ConvertButton({.hasFile = false,
                                                    .targetLabel = "JPG",
                                                    .sourceLabel = "PNG",
                                                    .onConvert = [] {},
                                                    .onDownload = [] {}}));
    column->addWidget(new morphello::ConvertButton({.hasFile = true,
                                                    .targetLabel = "JPG",
                                                    .sourceLabel = "PNG",
                                                    .onConvert = [] {},
                                                    .onDownload = [] {}}));
    column->addWidget(new morphello::ConvertButton({.hasFile = true,
                                                    .isConverting = true,
                                                    .targetLabel = "JPG",
                                                    .sourceLabel = "PNG",
                                                    .onConvert = [] {},
                                                    .onDownload = [] {}}));
    column->addWidget(new morphello::ConvertButton({.hasFile = true,
                                                    .isConverted = true,
                                                    .targetLabel = "JPG",
                                                    .sourceLabel = "PNG",
                                                    .onConvert = [] {},
                                                    .onDownload = [] {}}));
    // The chip goes in a fixed-height grey box rather than straight into the column, so it is
    // pictured against a background of its own.
    auto* box = new QWidget;
    box->setFixedHeight(200);
    box->setStyleSheet("background: #E8EAED;");
    auto* chip = new morphello::FileDetailsChip(true, {"a.png", "1 KB", "10 x 10", "png", "x"}, box);
    chip->show();
    column->addWidget(box);
    // The stretch takes the leftover height, keeping the buttons packed at the top.
    column->addStretch();
    shoot(window, "action_buttons.png");
}
