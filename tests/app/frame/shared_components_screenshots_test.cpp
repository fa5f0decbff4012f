// Saves pictures of the shared components as a page shows them, for a person to look at:
// build/screenshots/saved_dialog.png, error_snackbar.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "fake_clock.h"
#include "frame/error_snackbar.h"
#include "frame/saved_dialog.h"
#include "shown_page.h"
#include "test_application.h"

namespace {

void shoot(ShownPage& window, const QString& name) {
    processEventsFor(100);
    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QImage shot = window.shell().grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + "/" + name)) << name.toStdString();
}

}  // namespace

TEST(SharedComponentScreenshots, savedDialog) {
    FakeClock::install();
    ShownPage window;
    morphello::showSavedDialog(window.page());
    shoot(window, "saved_dialog.png");
    FakeClock::uninstall();
}

TEST(SharedComponentScreenshots, errorSnackbar) {
    ShownPage window;
    morphello::showErrorSnackbar("File Too Large",
                                 "Please select a file smaller than 50MB for better performance.");
    shoot(window, "error_snackbar.png");
}
