/*
 * Checks that DesignSizeRoot keeps the design size it was given and publishes the window's size as
 * a reactive value. An Obx that reads the size is rebuilt on each real change, while the root
 * builder, which does not read it, runs once.
 */
#include "state/design_size_root.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "state/obx.h"

namespace {

TEST(DesignSizeRoot, PublishesEveryChangeOfWidthOrHeightToTheRegionsThatReadIt) {
    int rootBuilds = 0, sizedBuilds = 0;
    state::DesignSizeRoot root(QSize(360, 690), [&] {
        ++rootBuilds;
        return new state::Obx([&] {
            ++sizedBuilds;
            return new QLabel(QString::number(state::DesignSizeRoot::windowSize()().width()));
        });
    });
    EXPECT_EQ(root.designSize(), QSize(360, 690));

    const QSize sizes[] = {{800, 600}, {800, 700}, {760, 700}, {760, 700}};
    // One build at construction plus one per size that differs from the one before: 800x600 gives
    // 2, the new height 3, the new width 4, and the repeat of 760x700 leaves 4.
    const int expectedBuilds[] = {2, 3, 4, 4};  // the last size is no change
    root.show();
    for (int i = 0; i < 4; ++i) {
        root.resize(sizes[i]);
        // Delivers the resize and lets any rebuild run before the counts are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(state::DesignSizeRoot::windowSize().peek(), sizes[i]);
        EXPECT_EQ(sizedBuilds, expectedBuilds[i]) << "step " << i;
    }
    EXPECT_EQ(rootBuilds, 1) << "a builder that does not read the size is not run again";
}

}  // namespace
