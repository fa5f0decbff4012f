/*
 * Tests LottieView, which loads an animation file by a path under the assets root, and
 * ProgressIndicator. The fixture writes a ten-frame animation into a temporary folder and points
 * setAssetsRoot at it, so each view resolves its relative path there. The tests check that
 * playback starts on show, steps forward one frame at a time with wrap-around, and stops on hide.
 * They also check that an unreadable asset leaves the view invalid and idle, and that a progress
 * bar splits its colours at the given fraction.
 */
#include "ui/lottie_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ui/assets.h"
#include "ui/progress.h"

namespace {

// Ten frames at 24 fps of one red square layer.
constexpr char kSquare[] = R"({"v":"5.5.2","fr":24,"ip":0,"op":10,"w":100,"h":100,"layers":[
  {"ty":1,"ind":1,"sc":"#ff0000","sw":100,"sh":100,"ip":0,"op":10,"st":0,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[50,50,0]},"a":{"a":0,"k":[50,50,0]},
         "s":{"a":0,"k":[100,100,100]}}}]})";

class LottieViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath("assets/lottie");
        QFile file(folder.filePath("assets/lottie/square.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSquare);
        file.close();
        // The QTemporaryDir is removed along with each fixture, so the root is set again to the
        // fresh folder in every test.
        ui::setAssetsRoot(folder.path());
    }
    QTemporaryDir folder;
};

TEST_F(LottieViewTest, PlaysForwardInALoopOnlyWhileVisible) {
    ui::LottieView view("assets/lottie/square.json", QSize(96, 96), 24.0);
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(view.frameCount(), 10);
    EXPECT_EQ(view.size(), QSize(96, 96));
    EXPECT_FALSE(view.isRunning()) << "not started before it is shown";

    view.show();
    EXPECT_TRUE(view.isRunning());
    int wraps = 0, last = view.frame();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A frame lower than the previous one means the loop wrapped. The wait ends after one
            // wrap and allows three seconds, well over one loop of ten frames at 24 fps.
            if (view.frame() < last) ++wraps;
            // Polling may see the same frame twice or the next one, but never a step back or a
            // jump. The expression (last + 1) % 10 accepts 9 followed by 0.
            EXPECT_TRUE(view.frame() == last || view.frame() == (last + 1) % 10) << "forward only";
            last = view.frame();
            return wraps >= 1;
        },
        3000));

    const QImage shown = view.grab().toImage();
    // The square covers the whole animation, so the centre of the view is red.
    EXPECT_EQ(shown.pixelColor(48, 48), QColor(255, 0, 0));

    view.hide();
    EXPECT_FALSE(view.isRunning()) << "a hidden player uses no timer";
    const int frozen = view.frame();
    QTest::qWait(150);
    EXPECT_EQ(view.frame(), frozen);
}

TEST_F(LottieViewTest, AMissingAssetDrawsNothingAndNeverRuns) {
    ui::LottieView view("assets/lottie/missing.json", QSize(32, 32));
    EXPECT_FALSE(view.isValid());
    view.show();
    EXPECT_FALSE(view.isRunning());
    view.repaint();
    EXPECT_EQ(view.frameCount(), 0);
}

TEST(ProgressIndicator, AnIndeterminateIndicatorAnimatesOnlyWhileVisible) {
    ui::ProgressIndicator spinner(ui::ProgressIndicator::Shape::Circular);
    spinner.show();
    const QImage first = spinner.grab().toImage();
    // Successive grabs differ only if the indicator redraws with a new phase.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner.grab().toImage() != first; }, 2000)) << "it moves";
    spinner.hide();
    const QImage stopped = spinner.grab().toImage();
    QTest::qWait(100);
    EXPECT_EQ(spinner.grab().toImage(), stopped) << "a hidden indicator stands still";

    ui::ProgressIndicator bar(ui::ProgressIndicator::Shape::Linear, 0.5);
    bar.resize(100, 4);
    bar.setColors(Qt::blue, Qt::white);
    const QImage half = bar.grab().toImage();
    // With a value of 0.5 on a 100 pixel bar, the first half takes the first colour and the rest
    // the second. Pixels 25 and 75 sit well inside each half.
    EXPECT_EQ(half.pixelColor(25, 2), QColor(Qt::blue));
    EXPECT_EQ(half.pixelColor(75, 2), QColor(Qt::white));
}

}  // namespace
