/*
 * Tests ui::GridView, which lays out a fixed number of cells in columns. A factory callback makes
 * each cell's widget on demand from its index, and a rule picks the GridLayout from the viewport
 * width. Each test builds a grid, resizes and shows it, and flushes events so that layout runs. It
 * then reads the outcome through layout(), through cellRect(index), which gives geometry even for
 * cells not yet made, and through cell(index), which is null for any cell not present. With
 * keepOnlyNear(1), cells more than one row from the view are destroyed and made again when they
 * come back near it.
 */
#include "ui/grid_view.h"

#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The home page's rule: 5, 4 or 3 columns by the available width.
ui::GridLayout homeRule(int w) {
    // The thresholds are inclusive: 900 gives five columns and 899 four, while 560 gives four and
    // 559 three. The GridLayout fields are columns, spacing in pixels and width-to-height aspect,
    // in the order the first test reads them.
    if (w >= 900) return {5, 12, 1.45};
    if (w >= 560) return {4, 12, 1.45};
    return {3, 8, 1.05};
}

TEST(GridView, ColumnsSpacingAndAspectFollowTheWidth) {
    struct Case {
        int width, columns, spacing;
        double aspect;
    };
    // Each boundary appears on both sides, so an off-by-one in the width comparisons shows up as a
    // wrong column count.
    const Case cases[] = {{1096, 5, 12, 1.45}, {900, 5, 12, 1.45}, {899, 4, 12, 1.45},
                          {560, 4, 12, 1.45},  {559, 3, 8, 1.05},  {300, 3, 8, 1.05}};
    for (const Case& c : cases) {
        ui::GridView grid(
            24, [](int i) { return new QLabel(QString::number(i)); }, homeRule);
        // A height of 2000 fits all 24 cells even at three columns, so no vertical scroll bar
        // takes width and the viewport keeps the full width that the assertion below needs.
        grid.resize(c.width, 2000);
        grid.show();
        QCoreApplication::processEvents();
        const int w = grid.viewport()->width();
        ASSERT_EQ(w, c.width) << "no vertical scroll bar when everything fits";
        EXPECT_EQ(grid.layout().columns, c.columns) << c.width;
        const QRect first = grid.cellRect(0), second = grid.cellRect(1), below = grid.cellRect(c.columns);
        // The expected cell width shares out what is left after the gaps. At 1096 with five
        // columns it is (1096 - 4*12)/5 = 209.6, so the expected height is 209.6/1.45 ≈ 144.6.
        const double cellWidth = (w - (c.columns - 1) * c.spacing) / double(c.columns);
        EXPECT_NEAR(first.width(), cellWidth, 1.0) << c.width;
        EXPECT_NEAR(first.height(), cellWidth / c.aspect, 1.0) << c.width;
        // QRect::right() is left()+width()-1, hence the -1 when measuring the gap between
        // neighbours. The tolerance of 1 allows for rounding of fractional cell widths.
        EXPECT_NEAR(second.left() - first.right() - 1, c.spacing, 1.0) << c.width;
        EXPECT_NEAR(below.top() - first.bottom() - 1, c.spacing, 1.0) << c.width;
        EXPECT_EQ(below.left(), 0);
        // Together with below.left() being 0, this shows that the columns span exactly the
        // viewport, with no margin on either side.
        EXPECT_NEAR(grid.cellRect(c.columns - 1).right(), w - 1, 1.0) << "the last column reaches the edge";
        EXPECT_EQ(grid.cell(0)->geometry(), first);
    }
}

TEST(GridView, KeepingOnlyNearCellsHoldsTheRowsInViewAndOneEitherSideFromEndToEnd) {
    // A QPointer turns null when its widget is deleted, so the map records both which indices were
    // ever made and whether each one still exists.
    std::map<int, QPointer<QWidget>> made;
    ui::GridView grid(
        300,
        [&](int i) {
            auto* cell = new QLabel(QString::number(i));
            made[i] = cell;
            return cell;
        },
        [](int) {
            return ui::GridLayout{2, 10, 0.75};
        });
    grid.keepOnlyNear(1);
    grid.resize(300, 400);
    grid.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    // This is one row pitch: with two columns, cell 2 starts the second row, so the value is a
    // cell height plus the 10 pixel spacing.
    const int pitch = grid.cellRect(2).top() - grid.cellRect(0).top();
    const auto check = [&](const char* where) {
        // Cells dropped by the grid may be deleted with deleteLater. Flushing DeferredDelete first
        // lets the QPointer check see them gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int top = bar->value(), bottom = top + grid.viewport()->height();
        for (int index = 0; index < 300; ++index) {
            const QRect rect = grid.cellRect(index);
            // Any cell overlapping the viewport's range [top, bottom) must exist, and any cell
            // more than one pitch beyond either edge must not. The band in between is left free.
            const bool inView = rect.bottom() >= top && rect.top() < bottom;
            const bool nearView = rect.bottom() >= top - pitch && rect.top() < bottom + pitch;
            if (inView) {
                ASSERT_NE(grid.cell(index), nullptr) << where << ": cell " << index << " in view";
            }
            if (!nearView) {
                ASSERT_EQ(grid.cell(index), nullptr) << where << ": cell " << index << " far from view";
                ASSERT_TRUE(!made.count(index) || made[index].isNull())
                    << "cell " << index << " was destroyed";
            }
        }
    };
    // Uneven steps, 97 pixels down and 131 up, let the view edge fall at varying offsets within
    // rows. Each loop ends at its scroll limit, where the last and then the first cell must be
    // present.
    for (int step = 0; bar->value() < bar->maximum(); ++step) {
        bar->setValue(bar->value() + 97);
        check("down");
    }
    EXPECT_NE(grid.cell(299), nullptr);
    while (bar->value() > 0) {
        bar->setValue(bar->value() - 131);
        check("up");
    }
    EXPECT_NE(grid.cell(0), nullptr);
    // The two sweeps together pass every index, so each of the 300 cells must have been made at
    // least once.
    EXPECT_EQ(made.size(), 300u) << "every cell was made on the way";
}

TEST(GridView, CellsAreMadeWhenTheyComeIntoViewAndAgainWhenTheLayoutChanges) {
    int made = 0;
    ui::GridView grid(
        100,
        [&](int i) {
            ++made;
            return new QLabel(QString::number(i));
        },
        [](int) {
            return ui::GridLayout{2, 0, 1.0};
        });
    grid.resize(200, 250);  // cells of 100 x 100 (less the scroll bar), about three rows in view
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_GT(made, 0);
    // A 250 pixel tall view shows at most three rows of two cells. The bound of 8 leaves room for
    // one row more made ahead.
    EXPECT_LE(made, 8) << "only the rows in view are made";
    EXPECT_EQ(grid.cell(99), nullptr);

    // Scrolling to the centre of the last cell brings its row into view, so the cell is made on
    // demand.
    grid.ensureVisible(0, grid.cellRect(99).center().y());
    QCoreApplication::processEvents();
    EXPECT_NE(grid.cell(99), nullptr);

    int madeBefore = made;
    // The second grid shares the counter, so made is read as a difference from madeBefore.
    ui::GridView changing(
        6,
        [&](int i) {
            ++made;
            return new QLabel(QString::number(i));
        },
        homeRule);
    changing.resize(950, 800);
    changing.show();
    QCoreApplication::processEvents();
    QWidget* wide = changing.cell(0);
    madeBefore = made;
    changing.resize(940, 800);  // still five columns: cells are kept
    QCoreApplication::processEvents();
    EXPECT_EQ(changing.cell(0), wide);
    EXPECT_EQ(made, madeBefore);
    changing.resize(700, 800);  // four columns: cells are made again
    QCoreApplication::processEvents();
    EXPECT_EQ(changing.layout().columns, 4);
    // All six cells fit in 800 pixels, so the change from five columns to four remakes every one
    // of them, giving exactly six new factory calls.
    EXPECT_EQ(made, madeBefore + 6);
}

// The grid that keeps every cell made, and the one that keeps only those near the view.
class GridRetention : public testing::TestWithParam<bool> {};
// The parameter picks whether keepOnlyNear(1) is applied, and the name generator labels the two
// instances.
INSTANTIATE_TEST_SUITE_P(KeepingOrNot, GridRetention, testing::Bool(),
                         [](const auto& info) { return info.param ? "OnlyNear" : "EveryCellMade"; });

TEST_P(GridRetention, TabWalksEveryCellInOrderAlsoThoseNotYetInView) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new ui::GridView(
        30, [](int i) { return new QPushButton(QString::number(i)); },
        [](int) {
            return ui::GridLayout{2, 0, 1.0};
        });
    if (GetParam()) grid->keepOnlyNear(1);
    layout->addWidget(grid);
    // Made after the grid, so it comes before cells made later in the window's tab chain unless
    // the grid puts them in their place.
    auto* after = new QPushButton(QStringLiteral("after"));
    layout->addWidget(after);
    window.resize(200, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    // With the window 300 pixels tall, only the first rows are made, so cell 29 does not exist yet
    // when Tab navigation starts.
    ASSERT_EQ(grid->cell(29), nullptr);
    ASSERT_NE(grid->cell(0), nullptr);
    grid->cell(0)->setFocus();
    // Each Tab must land on the next index even when that cell is made only because of the key.
    // This shows that the grid creates the cell and places it in the tab chain ahead of the after
    // button.
    for (int index = 1; index < 30; ++index) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(grid->cell(index), nullptr) << index;
        ASSERT_EQ(QApplication::focusWidget(), grid->cell(index)) << index;
    }
    // After the last cell, Tab leaves the grid for the button that follows it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // And back, with Shift+Tab from the button after the grid up to the first cell.
    for (int index = 29; index >= 0; --index) {
        // Shift+Tab walks back through all 30 cells. In the OnlyNear case, cells far from the view
        // were dropped on the way down and must be made again before they can take focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), grid->cell(index)) << index;
    }
    EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus) << "the frame around the cells is no Tab stop";
}

}  // namespace
