/*
 * Tests Rx cells and RxList by counting how often a CountingRegion's builder runs after a write
 * and one event loop turn. An extra build means a notification reached the region. Writing an
 * equal value, peek and list changes that change nothing must not cause one. refresh, writes to
 * types without equality, and real changes must each cause exactly one.
 */
#include "state/rx.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "state/obx.h"
#include "state/rx_list.h"

namespace {

// A region whose builder counts its runs and reads what `read` reads.
struct CountingRegion {
    // Starts at 1 once the constructor returns, because the Obx builds on construction.
    int builds = 0;
    std::unique_ptr<state::Obx> region;
    explicit CountingRegion(std::function<void()> read) {
        // The builder captures this, so a CountingRegion must stay where it was made for as long
        // as region lives.
        region = std::make_unique<state::Obx>([this, read] {
            ++builds;
            read();
            return new QLabel;
        });
    }
};

void turn() {
    QCoreApplication::processEvents();
}

TEST(Rx, NotifiesOnlyWhenAnEqualityComparableValueChanges) {
    state::Rx<int> count(1);
    CountingRegion reader([&] { (void)count(); });
    ASSERT_EQ(reader.builds, 1);

    count.set(1);  // same value
    turn();
    EXPECT_EQ(reader.builds, 1);

    count = 2;
    turn();
    EXPECT_EQ(reader.builds, 2);
    EXPECT_EQ(count.peek(), 2);

    // refresh notifies without the value changing, so the count goes from 2 to 3.
    count.refresh();  // forced
    turn();
    EXPECT_EQ(reader.builds, 3);
}

TEST(Rx, ValuesWithoutEqualityNotifyOnEveryWrite) {
    // Opaque has no operator==, so the cell cannot tell an equal write from a new one, and writing
    // {0} over {0} still gives one build.
    struct Opaque {
        int v = 0;
    };
    state::Rx<Opaque> cell;
    CountingRegion reader([&] { (void)cell().v; });
    cell.set(Opaque{0});
    turn();
    EXPECT_EQ(reader.builds, 2);
}

TEST(Rx, PeekDoesNotSubscribe) {
    state::Rx<int> cell(0);
    CountingRegion reader([&] { (void)cell.peek(); });
    cell = 5;
    turn();
    EXPECT_EQ(reader.builds, 1);
}

TEST(RxList, EveryChangeNotifiesButNoOpsDoNot) {
    state::RxList<QString> list;
    CountingRegion reader([&] { (void)list.size(); });

    struct Step {
        const char* what;
        std::function<void()> change;
        bool notifies;
    };
    // Each step records whether it should give exactly one rebuild or none, and the loop checks
    // the difference in builds.
    const std::vector<Step> steps = {
        {"clear an empty list", [&] { list.clear(); }, false},
        {"append", [&] { list.append("a"); }, true},
        {"assign a different list",
         [&] {
             list.assign({"a", "b"});
         },
         true},
        {"assign an equal list",
         [&] {
             list.assign({"a", "b"});
         },
         false},
        {"remove", [&] { list.removeAt(0); }, true},
        {"clear", [&] { list.clear(); }, true},
    };
    for (const Step& step : steps) {
        const int before = reader.builds;
        step.change();
        turn();
        EXPECT_EQ(reader.builds - before, step.notifies ? 1 : 0) << step.what;
    }
    // The last step cleared the list, so nothing is left.
    EXPECT_TRUE(list.peek().isEmpty());
}

}  // namespace
