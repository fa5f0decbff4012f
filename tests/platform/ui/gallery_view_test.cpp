#include "ui/gallery_view.h"

#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Pages of 200 x 100 pictures, each filled with its own grey level; records what was loaded.
struct Pictures {
    std::set<int> loaded;
    ui::GalleryView::ImageLoader loader() {
        return [this](int index) {
            loaded.insert(index);
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(QColor(index * 10, index * 10, index * 10));
            return image;
        };
    }
};

class GalleryViewTest : public testing::Test {
protected:
    void SetUp() override {
        gallery = std::make_unique<ui::GalleryView>(5, pictures.loader(), 2);
        gallery->setPageInsets(QMargins(0, 0, 0, 0));
        gallery->resize(400, 400);  // a card of 400 x 400: contained at 2, covering at 4
        gallery->show();
        QCoreApplication::processEvents();
    }
    void drag(int dx) {
        const QPoint from(200, 200), to(200 + dx, 200);
        QTest::mousePress(gallery.get(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), gallery->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(gallery.get(), &move);
        QTest::mouseRelease(gallery.get(), Qt::LeftButton, {}, to);
    }
    Pictures pictures;
    std::unique_ptr<ui::GalleryView> gallery;
};

TEST_F(GalleryViewTest, OpensContainedAndZoomsBetweenContainAndFourTimesCover) {
    EXPECT_EQ(gallery->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(gallery->minimumScale(), 2.0);
    EXPECT_DOUBLE_EQ(gallery->maximumScale(), 16.0);
    EXPECT_DOUBLE_EQ(gallery->scale(), 2.0);

    struct Case {
        double asked, expected;
    };
    for (const Case c : {Case{1.0, 2.0}, Case{3.0, 3.0}, Case{16.0, 16.0}, Case{40.0, 16.0}}) {
        gallery->setScale(c.asked);
        EXPECT_DOUBLE_EQ(gallery->scale(), c.expected) << c.asked;
    }
}

TEST_F(GalleryViewTest, ADragPagesAndTheViewReportsThePageItSettlesOn) {
    QSignalSpy changed(gallery.get(), &ui::GalleryView::pageChanged);
    drag(-200);  // towards the next page
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 2000));
    EXPECT_EQ(changed.first().first().toInt(), 3);
    EXPECT_EQ(gallery->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(gallery->scale(), gallery->minimumScale()) << "a new page opens contained";
    EXPECT_TRUE(pictures.loaded.count(3));
    EXPECT_FALSE(pictures.loaded.count(0)) << "pages far away are not loaded";
    EXPECT_FALSE(gallery->isLoaded(1)) << "only the current page and its neighbours are kept";

    drag(30);  // too short a drag: back to the same page
    QTest::qWait(400);
    EXPECT_EQ(gallery->currentIndex(), 3);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GalleryViewTest, PastTheLastPageTheDragBouncesBack) {
    gallery->goToPage(4, false);
    QSignalSpy changed(gallery.get(), &ui::GalleryView::pageChanged);
    drag(-300);
    QTest::qWait(400);
    EXPECT_EQ(gallery->currentIndex(), 4);
    EXPECT_EQ(changed.count(), 0);
    gallery->goToPage(99, false);
    EXPECT_EQ(gallery->currentIndex(), 4);
}

TEST_F(GalleryViewTest, AZoomedPictureIsPannedNotPaged) {
    gallery->setScale(8.0);
    QSignalSpy changed(gallery.get(), &ui::GalleryView::pageChanged);
    drag(-300);
    QTest::qWait(400);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(gallery->currentIndex(), 2);
}

}  // namespace
