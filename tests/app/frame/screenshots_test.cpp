// Saves pictures of the home page as the application shows it, for a person to look at:
// build/screenshots/home_1280x720.png, home_700x720.png (narrow) and search_no_match.png.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "engine/module/bindings.h"
#include "fake_app_host.h"
#include "frame/home_page_state.h"
#include "frame/main.h"
#include "test_application.h"
#include "ui/text_field.h"

namespace {

// Distinct colours in a picture, counted up to `enough`: a blank or broken page has very few.
int colourCount(const QImage& image, int enough) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < enough; y += 3)
        for (int x = 0; x < image.width() && seen.size() < enough; x += 3) seen.insert(image.pixel(x, y));
    return seen.size();
}

TEST(Screenshots, HomePageWideNarrowAndWithoutMatch) {
    testApplication();
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    FakeAppHost host;
    vellum::client::setAppHost(&host);
    QCoro::waitFor(morphello::main());
    ASSERT_NE(host.root, nullptr);

    const QString folder = QStringLiteral(MORPH_SCREENSHOT_DIR);
    QDir().mkpath(folder);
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
    QTest::keyClicks(page->searchController()->lineEdit(), QStringLiteral("xyz"));
    shoot({1280, 720}, QStringLiteral("search_no_match.png"));

    host.root.reset();
    vellum::client::setAppHost(nullptr);
    qputenv("HOME", oldHome);
}

}  // namespace
