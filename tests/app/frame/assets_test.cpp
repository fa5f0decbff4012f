/*
 * Checks that the bundled pictures and animation load and draw. Every SVG under assets/svg, plus
 * one SVG kept under assets/png, is rendered into a small transparent image and must colour a
 * share of its pixels. The application logo must be a large square PNG. The upload Lottie
 * animation must run at 24 frames per second, have more than one frame, and draw frames that
 * differ from each other and from an empty image.
 */
#include <gtest/gtest.h>

#include <rlottie.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "test_application.h"

namespace {

// Built at compile time by pasting the MORPH_SOURCE_DIR macro onto "/assets", so paths point into
// the source tree rather than a build copy.
const QString kAssets = QStringLiteral(MORPH_SOURCE_DIR "/assets");

TEST(Assets, EveryPictureParsesAndDrawsSomething) {
    testApplication();
    QStringList files;
    for (const QString& name : QDir(kAssets + QStringLiteral("/svg")).entryList({QStringLiteral("*.svg")}))
        files << kAssets + QStringLiteral("/svg/") + name;
    files << kAssets + QStringLiteral("/png/arrow_icon.svg");
    // Guards against an empty or wrong directory, where the loop below would pass without checking
    // anything.
    ASSERT_GE(files.size(), 26);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QSvgRenderer renderer(file);
        ASSERT_TRUE(renderer.isValid());
        // A transparent 48 x 48 canvas: any pixel with non-zero alpha afterwards was painted by
        // the renderer.
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Ends painting so that every pixel is in the image before it is read back.
        painter.end();
        int drawn = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
        // 48 * 48 / 20 is 2304 / 20, which integer division makes 115, so at least 116 of the 2304
        // pixels (about 5%) must be touched.
        EXPECT_GT(drawn, 48 * 48 / 20);
    }
}

TEST(Assets, TheLogoIsASquarePng) {
    const QImage logo(kAssets + QStringLiteral("/png/application_Icon.png"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.width(), logo.height());
    // The width is checked alone because the line above already requires a square.
    EXPECT_GE(logo.width(), 256);
}

TEST(Assets, TheUploadAnimationLoopsAndMoves) {
    auto animation =
        rlottie::Animation::loadFromFile((kAssets + QStringLiteral("/lottie/Upload.json")).toStdString());
    ASSERT_NE(animation, nullptr);
    // An exact comparison of doubles, so the file's rate must be exactly 24.
    EXPECT_EQ(animation->frameRate(), 24.0);
    ASSERT_GT(animation->totalFrame(), 1u);
    auto frame = [&](size_t number) {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The surface wraps the QImage's own pixel buffer with its real row stride, so rlottie
        // draws straight into the image the lambda returns.
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), 96, 96, image.bytesPerLine());
        animation->renderSync(number, surface);
        return image;
    };
    const QImage early = frame(8);
    // For example, with 48 frames this renders frame 24, well away from frame 8.
    const QImage late = frame(animation->totalFrame() / 2);
    EXPECT_NE(early, late);
    QImage blank(96, 96, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    // Rules out an animation that draws nothing at frame 8, which would also make the two frames
    // equal.
    EXPECT_NE(early, blank);
}

}  // namespace
