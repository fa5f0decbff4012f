/*
 * Tests state::Obx, a widget region that runs a builder lambda and rebuilds when an Rx cell the
 * builder read is written. Each test writes cells and then calls turn() to run the event loop,
 * because a rebuild is expected on a later turn and not at the moment of the write. The tests
 * cover batching of several writes, reads counting only for the innermost region, dropping cells a
 * build no longer read, removal of the old child, either cell or region dying first, empty builds,
 * and focus after a rebuild.
 */
#include "state/obx.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/rx.h"

namespace {

// Runs the events already posted once, which is the point where a scheduled rebuild is expected to
// run.
void turn() {
    QCoreApplication::processEvents();
}

// The fixed object name lets tests find the built label with findChild, whatever its text is.
QLabel* label(const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName("label");
    return l;
}

TEST(Obx, RebuildsOncePerTurnHoweverManyChanges) {
    state::Rx<int> a(0), b(0);
    int builds = 0;
    state::Obx region([&] {
        ++builds;
        return label(QString::number(a() + b()));
    });
    // Three writes before any turn still give a single rebuild, which reads a = 2 and b = 3 and so
    // shows "5".
    a = 1;
    a = 2;
    b = 3;
    EXPECT_EQ(builds, 1) << "no rebuild before the event loop turns";
    turn();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(region.findChild<QLabel*>("label")->text(), "5");
    // A second turn with no new writes must find nothing scheduled.
    turn();
    EXPECT_EQ(builds, 2);
}

TEST(Obx, OnlyTheRegionThatReadTheCellRebuilds) {
    state::Rx<QString> outerCell("o"), innerCell("i");
    int outerBuilds = 0, innerBuilds = 0, siblingBuilds = 0;
    state::Obx outer([&] {
        ++outerBuilds;
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(label(outerCell()));
        // This region is made inside the outer builder, so its reads of innerCell must count for
        // it and not for the outer region.
        layout->addWidget(new state::Obx([&] {
            ++innerBuilds;
            return label(innerCell());
        }));
        return box;
    });
    state::Obx sibling([&] {
        ++siblingBuilds;
        return label(outerCell());
    });

    innerCell = "i2";
    turn();
    EXPECT_EQ(outerBuilds, 1) << "a read inside the inner region belongs to the inner region only";
    EXPECT_EQ(innerBuilds, 2);
    EXPECT_EQ(siblingBuilds, 1);

    outerCell = "o2";
    turn();
    EXPECT_EQ(outerBuilds, 2);
    EXPECT_EQ(siblingBuilds, 2);
    // The outer rebuild makes a new inner Obx, whose builder runs once on construction, so the
    // count goes from 2 to 3.
    EXPECT_EQ(innerBuilds, 3) << "the inner region is made anew with its parent";
}

TEST(Obx, ARegionThatStoppedReadingACellIsNotRebuiltByIt) {
    state::Rx<bool> showDetail(true);
    state::Rx<int> detail(0);
    int builds = 0;
    state::Obx region([&] {
        ++builds;
        // With showDetail false the builder never calls detail(), so the second build no longer
        // reads that cell.
        return label(showDetail() ? QString::number(detail()) : QString("none"));
    });
    showDetail = false;
    turn();
    ASSERT_EQ(builds, 2);
    detail = 7;
    turn();
    EXPECT_EQ(builds, 2);
}

TEST(Obx, OldChildIsReplacedAndDestroyed) {
    state::Rx<int> cell(0);
    state::Obx region([&] { return label(QString::number(cell())); });
    // QPointer turns null once the first built child is deleted.
    QPointer<QWidget> first = region.child();
    cell = 1;
    turn();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(region.findChildren<QLabel*>().size(), 1);
}

TEST(Obx, CellAndRegionMayDieInEitherOrder) {
    {  // the cell outlives the region
        state::Rx<int> cell(0);
        auto region = std::make_unique<state::Obx>([&] { return label(QString::number(cell())); });
        cell = 1;  // a rebuild is scheduled...
        // The region is destroyed while its rebuild is still pending from the write above.
        region.reset();
        turn();  // ...and must not run on the dead region
        cell = 2;
        turn();
    }
    {  // the region outlives the cell
        int builds = 0;
        auto cell = std::make_unique<state::Rx<int>>(0);
        state::Obx region([&] {
            ++builds;
            // The builder checks the pointer because the cell is reset before the rebuild runs.
            return label(cell ? QString::number((*cell)()) : QString());
        });
        cell.reset();
        // Asks for a rebuild with no cell write, so the region rebuilds after its only cell is
        // gone.
        region.markNeedsBuild();
        turn();
        EXPECT_EQ(builds, 2);
    }
}

TEST(Obx, AnEmptyBuildTakesNoSpaceAndComesBack) {
    state::Rx<bool> present(false);
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    // While present is false the builder returns nullptr, and the region must then be hidden so
    // the layout gives it no space.
    auto* region = new state::Obx([&]() -> QWidget* { return present() ? label("here") : nullptr; });
    layout->addWidget(region);
    parent.show();
    EXPECT_TRUE(region->isHidden());
    present = true;
    turn();
    EXPECT_FALSE(region->isHidden());
    EXPECT_NE(region->findChild<QLabel*>("label"), nullptr);
}

TEST(Obx, TheControlThatHadTheFocusHasItAgainAfterARebuild) {
    state::Rx<int> cell(0);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Two buttons of one object name, told apart by their accessible names; a label in between.
    auto* region = new state::Obx([&] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        // Both buttons share one object name and differ only by accessible name, and their text
        // carries the cell value so the test can tell the new build's button from the old one.
        for (const QString& name : {QStringLiteral("Select"), QStringLiteral("Convert")}) {
            auto* button = new QPushButton(name + QString::number(cell()));
            button->setObjectName("actionButton");
            button->setAccessibleName(name);
            column->addWidget(button);
        }
        column->addWidget(label(QString::number(cell())));
        return box;
    });
    layout->addWidget(region);
    auto* outside = new QPushButton("outside");
    layout->addWidget(outside);
    window.show();
    // Makes the window active so that setFocus in the loop gives real keyboard focus.
    QApplication::setActiveWindow(&window);
    turn();

    struct Case {
        QString focused;  // accessible name of the button focused before the rebuild
    };
    for (const Case& c : {Case{"Convert"}, Case{"Select"}}) {
        for (QPushButton* button : region->findChildren<QPushButton*>())
            if (button->accessibleName() == c.focused) button->setFocus();
        // peek reads the current value without subscribing.
        cell = cell.peek() + 1;
        turn();
        // Two turns give the rebuild, and anything it posts in turn, a chance to run before focus
        // is checked.
        turn();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused) << c.focused.toStdString();
        EXPECT_EQ(focused->accessibleName(), c.focused);
        // The cast is only reached once the focused widget has matched a button's accessible name.
        EXPECT_EQ(static_cast<QPushButton*>(focused)->text(), c.focused + QString::number(cell.peek()))
            << "the button of the new build";
    }
    // Focus outside the region stays where it is.
    outside->setFocus();
    cell = cell.peek() + 1;
    turn();
    turn();
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

}  // namespace
