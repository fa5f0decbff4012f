// Saves pictures of the home page as the application shows it, for a person to look at:
// build/screenshots/home_1280x720.png, home_700x720.png (narrow) and search_no_match.png.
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
#include "fake_url_launcher.h"
#include "frame/home_page_state.h"
#include "frame/main.h"
#include "state/snack_bar.h"
#include "test_application.h"
#include "ui/text_field.h"

namespace {

// Distinct colours in a picture, counted up to `enough`: a blank or broken page has very few.
int colourCount(const QImage& image, int enough) {
    // Samples every third pixel on every third row and stops as soon as `enough` colours have been
    // seen, so the result never exceeds `enough`; with 64 and a threshold of 32, a picture passes
    // once 33 distinct colours turn up in the sample.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < enough; y += 3)
        for (int x = 0; x < image.width() && seen.size() < enough; x += 3) seen.insert(image.pixel(x, y));
    return seen.size();
}

TEST(Screenshots, HomePageWideNarrowAndWithoutMatch) {
    testApplication();
    QTemporaryDir home;
    // HOME points at a temporary folder, so anything the application keeps under HOME starts
    // empty; the old value is put back at the end.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    FakeAppHost host;
    // The fake host is set before main() runs, and main() must leave the window it builds in
    // host.root.
    vellum::client::setAppHost(&host);
    QCoro::waitFor(morphello::main());
    ASSERT_NE(host.root, nullptr);

    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Resizes the window, lets layout settle for 100 ms, then grabs it, checks that the picture
    // has the requested size and enough colours, and saves it under its name.
    auto shoot = [&](const QSize& size, const QString& name) {
        host.root->resize(size);
        processEventsFor(100);
        const QImage shot = host.root->grab().toImage();
        EXPECT_EQ(shot.size(), size);
        EXPECT_GT(colourCount(shot, 64), 32) << name.toStdString();
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name)) << name.toStdString();
    };
    shoot({1280, 720}, QStringLiteral("home_1280x720.png"));
    shoot({700, 720}, QStringLiteral("home_700x720.png"));

    auto* page = host.root->findChild<morphello::HomePageState*>();
    ASSERT_NE(page, nullptr);
    // Typed into the search field of the home page that was found, so the third picture shows the
    // search with no match.
    QTest::keyClicks(page->searchController()->lineEdit(), QStringLiteral("xyz"));
    shoot({1280, 720}, QStringLiteral("search_no_match.png"));

    // The window is destroyed before the host is unset and HOME restored, the reverse of the order
    // they were set up in.
    host.root.reset();
    vellum::client::setAppHost(nullptr);
    qputenv("HOME", oldHome);
}

// The side panel with each selection, the open drawer, the three pages (wide and narrow), an open FAQ
// item and the Privacy Policy snack bar, a converter page beside the panel: nav_*.png.
TEST(Screenshots, NavigationAndInformationPages) {
    testApplication();
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    FakeAppHost host;
    FakeUrlLauncher launcher;
    // The launcher refuses every address, so opening the Privacy Policy fails and shows the snack
    // bar pictured in the snack-bar shots.
    launcher.answer = [](const QString&) { return false; };
    vellum::client::setAppHost(&host);
    QCoro::waitFor(morphello::main());
    ASSERT_NE(host.root, nullptr);

    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Waits 400 ms by default before the grab; the file name is given the nav_ prefix and the .png
    // suffix.
    auto shoot = [&](const QString& name, int settle = 400) {
        processEventsFor(settle);
        const QImage shot = host.root->grab().toImage();
        EXPECT_GT(colourCount(shot, 64), 32) << name.toStdString();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/nav_") + name + QStringLiteral(".png")))
            << name.toStdString();
    };
    // A button, or a card, by the name it has for assistive technology.
    auto press = [&](const QString& name) {
        // The last visible widget with that accessible name, in findChildren order, is the one
        // clicked; the click lands at its centre, and 50 ms lets the page react.
        QWidget* button = nullptr;
        for (QWidget* candidate : host.root->findChildren<QWidget*>())
            if (candidate->isVisible() && candidate->accessibleName() == name) button = candidate;
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEventsFor(50);
    };

    host.root->resize(1280, 800);
    shoot(QStringLiteral("wide_converters"));
    press(QStringLiteral("PNG to JPG"));
    shoot(QStringLiteral("wide_converter_page"));
    for (const QString& entry :
         {QStringLiteral("FAQ"), QStringLiteral("Support"), QStringLiteral("About Us")}) {
        press(entry);
        // For example "About Us" gives nav_wide_aboutus.png.
        shoot(QStringLiteral("wide_") + entry.toLower().remove(QLatin1Char(' ')));
    }
    press(QStringLiteral("FAQ"));
    press(QStringLiteral("Can I convert PDF files?"));
    shoot(QStringLiteral("wide_faq_open"));
    press(QStringLiteral("Privacy Policy"));
    shoot(QStringLiteral("wide_snack_bar"));
    host.root->resize(1000, 700);
    shoot(QStringLiteral("wide_1000_faq"));

    press(QStringLiteral("Converters"));
    // Closes any snack bar left by the Privacy Policy press, so the narrow pictures start without
    // it.
    if (auto* snackBars = host.root->findChild<state::SnackBarHost*>()) snackBars->closeCurrent();
    host.root->resize(420, 760);
    // Lets the window settle at the narrow width before the menu button is looked up.
    processEventsFor(200);
    press(QStringLiteral("Open navigation menu"));
    shoot(QStringLiteral("narrow_drawer"));
    for (const QString& entry :
         {QStringLiteral("FAQ"), QStringLiteral("Support"), QStringLiteral("About Us")}) {
        press(entry);
        shoot(QStringLiteral("narrow_") + entry.toLower().remove(QLatin1Char(' ')));
        // Back leaves each page, so the next entry is pressed from the same place as the first.
        press(QStringLiteral("Back"));
    }
    press(QStringLiteral("FAQ"));
    press(QStringLiteral("Where are converted files saved?"));
    shoot(QStringLiteral("narrow_faq_open"));
    press(QStringLiteral("Back"));
    press(QStringLiteral("Rate Us"));
    // A longer wait of 1200 ms than the default gives the Rate Us action time to end before the
    // grab.
    shoot(QStringLiteral("narrow_drawer_after_rate_us"), 1200);
    press(QStringLiteral("Privacy Policy"));
    shoot(QStringLiteral("narrow_snack_bar"));

    host.root.reset();
    vellum::client::setAppHost(nullptr);
    qputenv("HOME", oldHome);
}

}  // namespace
