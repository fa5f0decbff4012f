/*
 * Tests SvgPicture, which loads an SVG by a path under the assets root into a box of a given size
 * and can render itself to an image. The fixture writes one valid 200 by 100 picture and one file
 * that is not SVG into a temporary folder, and sets the assets root there. The tests cover an
 * aspect-preserving fit, colour tinting, the natural size when no box is given, and blank output
 * for missing or unreadable files.
 */
#include "ui/svg_picture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/assets.h"

namespace {

// A 200 x 100 picture: a red bar over the whole view box.
constexpr char kWideRed[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
    R"(<rect x="0" y="0" width="200" height="100" fill="#ff0000"/></svg>)";

class SvgPictureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        write("assets/svg/wide-red.svg", kWideRed);
        write("assets/svg/not-svg.svg", "this is not a picture");
        ui::setAssetsRoot(folder.path());
    }
    void write(const QString& relative, const char* text) {
        // mkpath creates the relative folder, here assets/svg, before the file is opened.
        QDir(folder.path()).mkpath(QFileInfo(relative).path());
        QFile file(folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QTemporaryDir folder;
};

TEST_F(SvgPictureTest, ContainKeepsTheProportionsInsideTheBox) {
    ui::SvgPicture picture("assets/svg/wide-red.svg", QSizeF(100, 100));
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.size(), QSize(100, 100));
    const QImage image = picture.render();
    // Fitting 200 by 100 into 100 by 100 scales by 0.5 to a 100 by 50 band centred vertically,
    // over rows 25 to 74. So row 50 is red, and rows 10 and 90 are clear.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(50, 10).alpha(), 0) << "above the 100 x 50 band nothing is drawn";
    EXPECT_EQ(image.pixelColor(50, 90).alpha(), 0);
}

TEST_F(SvgPictureTest, ATintReplacesThePicturesColoursAndKeepsItsShape) {
    ui::SvgPicture picture("assets/svg/wide-red.svg", QSizeF(100, 100), QColor("#9E9E9E"));
    const QImage image = picture.render();
    // The tint replaces the red wherever paint is, while transparent pixels stay transparent.
    EXPECT_EQ(image.pixelColor(50, 50), QColor("#9E9E9E"));
    EXPECT_EQ(image.pixelColor(50, 10).alpha(), 0);
}

TEST_F(SvgPictureTest, WithoutASizeThePictureTakesItsOwn) {
    ui::SvgPicture picture("assets/svg/wide-red.svg");
    EXPECT_EQ(picture.size(), QSize(200, 100));
}

TEST_F(SvgPictureTest, AMissingOrBrokenAssetDrawsNothingAndKeepsItsBox) {
    for (const char* path : {"assets/svg/missing.svg", "assets/svg/not-svg.svg"}) {
        ui::SvgPicture picture(path, QSizeF(48, 48), QColor(Qt::black));
        EXPECT_FALSE(picture.isValid()) << path;
        // Even without a picture the requested box is kept, so the layout does not change when an
        // asset fails to load.
        EXPECT_EQ(picture.size(), QSize(48, 48)) << path;
        const QImage image = picture.render();
        bool blank = true;
        for (int y = 0; y < image.height() && blank; ++y)
            for (int x = 0; x < image.width() && blank; ++x) blank = image.pixelColor(x, y).alpha() == 0;
        EXPECT_TRUE(blank) << path;
        picture.show();
        picture.repaint();  // painting an empty picture must not fail
    }
    // With no size given and nothing loaded, the natural size falls back to 0 by 0.
    EXPECT_EQ(ui::SvgPicture("assets/svg/missing.svg").size(), QSize(0, 0));
}

}  // namespace
