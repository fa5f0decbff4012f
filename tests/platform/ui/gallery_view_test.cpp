/*
 * Tests ui::GalleryView, a paged picture viewer. It asks its owner for each picture through a
 * PictureRequest callback with an index and a size in device pixels, and it keeps only the current
 * page and its neighbours. It zooms between a contained scale and four times the covering scale,
 * and it pages by drag and by keys. Pictures plays the owner: it answers at once or holds back,
 * and it records requests and releases. The fixture opens five pages at page 2 in a 400 x 400
 * widget with no insets. A 200 x 100 picture is contained at min(400/200, 400/100) = 2 and covers
 * at 4, so the largest scale is 16.
 */
#include "ui/gallery_view.h"

#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Pages of 200 x 100 pictures, each filled with its own grey level, handed over at once when asked
// for, unless held back; records what was asked for and what was released.
struct Pictures {
    ui::GalleryView* view = nullptr;
    bool holdBack = false;
    std::set<int> loaded;
    std::vector<std::pair<int, QSize>> asked;
    std::vector<int> released;

    static QImage picture(int index) {
        QImage image(200, 100, QImage::Format_RGB32);
        // A grey level of index * 10 gives each page different pixels.
        image.fill(QColor(index * 10, index * 10, index * 10));
        return image;
    }
    ui::GalleryView::PictureRequest request() {
        // Records every request, then, unless holdBack is set, hands the picture over at once from
        // inside the request.
        return [this](int index, QSize box) {
            asked.emplace_back(index, box);
            if (holdBack) return;
            loaded.insert(index);
            view->setPicture(index, picture(index));
        };
    }
    void watch(ui::GalleryView* gallery) {
        view = gallery;
        // Records each index the view reports as dropped, in order.
        QObject::connect(gallery, &ui::GalleryView::pictureReleased,
                         [this](int index) { released.push_back(index); });
    }
};

class GalleryViewTest : public testing::Test {
protected:
    void SetUp() override {
        gallery = std::make_unique<ui::GalleryView>(5, pictures.request(), 2);
        pictures.watch(gallery.get());
        // With no insets, the card is the full 400 x 400 widget, which is the size the requests
        // below expect.
        gallery->setPageInsets(QMargins(0, 0, 0, 0));
        gallery->resize(400, 400);  // a card of 400 x 400: contained at 2, covering at 4
        gallery->show();
        QCoreApplication::processEvents();
    }
    void drag(int dx) {
        // A horizontal drag from the centre, where a negative dx moves towards the next page.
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
    // 1.0 is raised to the contained 2.0, 40.0 is cut to 16.0, and values in between are kept.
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
    EXPECT_TRUE(pictures.loaded.count(4)) << "the new neighbour is asked for";
    // Starting at page 2 loaded 1, 2 and 3; moving to 3 adds 4, drops 1 and never loads 0.
    EXPECT_FALSE(pictures.loaded.count(0)) << "pages far away are not loaded";
    EXPECT_FALSE(gallery->isLoaded(1)) << "only the current page and its neighbours are kept";
    EXPECT_EQ(pictures.released, std::vector<int>({1})) << "the owner is told what is dropped";

    // 30 px out of a 400 px page is too short to change page.
    drag(30);  // too short a drag: back to the same page
    QTest::qWait(400);
    EXPECT_EQ(gallery->currentIndex(), 3);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GalleryViewTest, PicturesAreAskedForAtTheCardsSizeAndMayComeLater) {
    pictures.holdBack = true;
    pictures.asked.clear();
    ui::GalleryView later(4, pictures.request(), 0);
    pictures.watch(&later);
    later.setPageInsets(QMargins(0, 0, 0, 0));
    later.resize(400, 400);
    later.show();
    QCoreApplication::processEvents();
    const qreal ratio = later.devicePixelRatioF();
    // Requests are sized in device pixels, so the 400 x 400 card is multiplied by the screen's
    // ratio.
    const QSize card = (QSizeF(400, 400) * ratio).toSize();
    EXPECT_EQ(pictures.asked, (std::vector<std::pair<int, QSize>>{{0, card}, {1, card}}))
        << "the current page and its one neighbour, once each";
    EXPECT_FALSE(later.isLoaded(0));
    const QImage empty = later.grab().toImage();

    later.setPicture(3, Pictures::picture(3));  // far away: not kept
    EXPECT_FALSE(later.isLoaded(3));
    later.setPicture(0, Pictures::picture(0));
    EXPECT_TRUE(later.isLoaded(0));
    // A 200 x 100 picture in a 400 x 400 card opens contained at 2.
    EXPECT_DOUBLE_EQ(later.scale(), 2.0) << "the first picture sets the opening scale";
    EXPECT_NE(later.grab().toImage(), empty);

    // Zoomed in, the current page is asked for at the size it is shown; a picture with more pixels
    // that answers it keeps the page's size, and so the zoom.
    pictures.asked.clear();
    later.setScale(8.0);
    ASSERT_EQ(pictures.asked.size(), 1u);
    // At scale 8 the 200 x 100 page is shown at 1600 x 800, and that is the size requested.
    EXPECT_EQ(pictures.asked[0], std::make_pair(0, (QSizeF(1600, 800) * ratio).toSize()));
    QImage sharper(800, 400, QImage::Format_RGB32);
    sharper.fill(Qt::gray);
    later.setPicture(0, sharper);
    // The 800 x 400 answer has four times the pixels on each side, yet the scale and its minimum
    // stay those of the 200 x 100 page.
    EXPECT_DOUBLE_EQ(later.scale(), 8.0);
    EXPECT_DOUBLE_EQ(later.minimumScale(), 2.0);
}

TEST_F(GalleryViewTest, NewPagesDropEveryPictureAndAskAgain) {
    pictures.asked.clear();
    // Page 2 does not exist among two pages, so the current index moves to 1, and the three
    // pictures held, 1 to 3, are each released.
    gallery->resetPages(2);
    EXPECT_EQ(gallery->count(), 2);
    EXPECT_EQ(gallery->currentIndex(), 1) << "kept within the pages";
    EXPECT_EQ(pictures.released, std::vector<int>({1, 2, 3}));
    ASSERT_EQ(pictures.asked.size(), 2u);
    EXPECT_EQ(pictures.asked[0].first, 0);
    EXPECT_EQ(pictures.asked[1].first, 1);
    gallery->resetPages(0);
    EXPECT_EQ(gallery->currentIndex(), 0);
    // Drawing with zero pages must not fail.
    gallery->grab();  // nothing to draw, and no failure
}

TEST_F(GalleryViewTest, PastTheLastPageTheDragBouncesBack) {
    gallery->goToPage(4, false);
    QSignalSpy changed(gallery.get(), &ui::GalleryView::pageChanged);
    drag(-300);
    QTest::qWait(400);
    EXPECT_EQ(gallery->currentIndex(), 4);
    EXPECT_EQ(changed.count(), 0);
    // An index past the end leaves the current page unchanged.
    gallery->goToPage(99, false);
    EXPECT_EQ(gallery->currentIndex(), 4);
}

TEST_F(GalleryViewTest, AZoomedPictureIsPannedNotPaged) {
    // Scale 8 is above the covering scale of 4, so a drag pans the picture instead of paging.
    gallery->setScale(8.0);
    QSignalSpy changed(gallery.get(), &ui::GalleryView::pageChanged);
    drag(-300);
    QTest::qWait(400);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(gallery->currentIndex(), 2);
}

TEST_F(GalleryViewTest, TheKeysPageFromTheCurrentPageWithinTheEnds) {
    struct Case {
        Qt::Key key;
        int from, expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, 2, 3},  {Qt::Key_Left, 2, 1},   {Qt::Key_PageDown, 2, 3},
        {Qt::Key_PageUp, 2, 1}, {Qt::Key_Home, 2, 0},   {Qt::Key_End, 2, 4},
        {Qt::Key_Right, 4, 4},  {Qt::Key_PageUp, 0, 0}, {Qt::Key_Down, 2, 2},  // up and down do not page
    };
    for (const Case& c : cases) {
        gallery->goToPage(c.from, false);
        QTest::keyClick(gallery.get(), c.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gallery->currentIndex() == c.expected; }, 2000))
            << "key " << c.key << " from " << c.from << " gave " << gallery->currentIndex();
    }
}

TEST_F(GalleryViewTest, PlusAndMinusZoomWithinTheLimitsAndZeroReturnsToContained) {
    // Contained at 2, at most 16.
    QTest::keyClick(gallery.get(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(gallery->scale(), 2.0) << "not below the contained scale";
    QTest::keyClick(gallery.get(), Qt::Key_Plus);
    // Each plus multiplies the scale by 1.25, so 2 becomes 2.5, then 3.125, and minus divides by
    // the same factor; Key_Equal zooms in just as plus does.
    EXPECT_DOUBLE_EQ(gallery->scale(), 2.5);
    QTest::keyClick(gallery.get(), Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(gallery->scale(), 3.125);
    QTest::keyClick(gallery.get(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(gallery->scale(), 2.5);
    // Twenty steps of 1.25 would pass 16 many times over, so the scale stops at the limit.
    for (int i = 0; i < 20; ++i) QTest::keyClick(gallery.get(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(gallery->scale(), 16.0) << "not above four times the covering scale";
    QTest::keyClick(gallery.get(), Qt::Key_0);
    EXPECT_DOUBLE_EQ(gallery->scale(), 2.0);
}

TEST_F(GalleryViewTest, OnAZoomedPictureTheArrowsMoveItAndThePageKeysStillPage) {
    // Pictures whose every column has its own colour, so that a move shows.
    ui::GalleryView* shown = nullptr;
    // Every column and row gets its own colour, so any pan changes the grabbed image.
    ui::GalleryView view(3, [&shown](int index, QSize) {
        QImage image(200, 100, QImage::Format_RGB32);
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 100; ++y) image.setPixelColor(x, y, QColor(x, y * 2, 255 - x));
        shown->setPicture(index, image);
    });
    shown = &view;
    view.setPageInsets(QMargins(0, 0, 0, 0));
    view.resize(400, 400);
    view.show();
    view.setScale(8.0);
    struct Case {
        Qt::Key key;
    };
    for (const Case c : {Case{Qt::Key_Right}, Case{Qt::Key_Left}, Case{Qt::Key_Down}, Case{Qt::Key_Up}}) {
        const QImage before = view.grab().toImage();
        QTest::keyClick(&view, c.key);
        EXPECT_NE(view.grab().toImage(), before) << "key " << c.key << " moved the picture";
        EXPECT_EQ(view.currentIndex(), 0) << "key " << c.key << " did not page";
        EXPECT_DOUBLE_EQ(view.scale(), 8.0);
    }
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.currentIndex() == 1; }, 2000));
    // Paging while zoomed still opens the next page contained.
    EXPECT_DOUBLE_EQ(view.scale(), view.minimumScale()) << "the next page opens contained";
}

TEST_F(GalleryViewTest, KeysItDoesNotUseGoToItsParent) {
    QWidget parent;
    struct Catcher : QObject {
        int escapes = 0;
        // Counts Escape presses that reach the parent and returns false so they are not consumed.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++escapes;
            return false;
        }
    } catcher;
    gallery->setParent(&parent);
    parent.installEventFilter(&catcher);
    parent.show();
    QTest::keyClick(gallery.get(), Qt::Key_Escape);
    EXPECT_EQ(catcher.escapes, 1);
    // Unparenting before parent goes out of scope keeps the unique_ptr the only owner, so the
    // gallery is not deleted twice.
    gallery->setParent(nullptr);
}

}  // namespace
