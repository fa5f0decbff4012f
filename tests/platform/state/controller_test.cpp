#include "state/controller.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

struct CounterController : state::Controller {
    static inline int alive = 0;
    CounterController() { ++alive; }
    ~CounterController() override { --alive; }
};

// The registry keeps what it is given until the process ends, and the cases of this file may run in
// one process or each in its own: every case registers types of its own.
struct OtherController : state::Controller {};
struct ThirdController : state::Controller {};

TEST(Registry, PutKeepsTheFirstInstanceAndDropsLaterOnes) {
    EXPECT_EQ(state::find<CounterController>(), nullptr);
    auto* first = state::put(std::make_unique<CounterController>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CounterController::alive, 1);

    auto* second = state::put(std::make_unique<CounterController>());
    EXPECT_EQ(second, first);
    EXPECT_EQ(CounterController::alive, 1) << "the dropped instance is destroyed";
    EXPECT_EQ(state::find<CounterController>(), first);

    bool factoryRan = false;
    auto* third = state::put<CounterController>([&] {
        factoryRan = true;
        return std::make_unique<CounterController>();
    });
    EXPECT_EQ(third, first);
    EXPECT_FALSE(factoryRan) << "a registered type needs no new instance";
}

TEST(Registry, TypesAreKeptApart) {
    ASSERT_EQ(state::find<OtherController>(), nullptr);
    ASSERT_EQ(state::find<ThirdController>(), nullptr);
    auto* other = state::put<OtherController>([] { return std::make_unique<OtherController>(); });
    auto* third = state::put(std::make_unique<ThirdController>());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(state::find<OtherController>(), other);
    EXPECT_EQ(state::find<ThirdController>(), third);
    EXPECT_NE(static_cast<state::Controller*>(other), static_cast<state::Controller*>(third));
}

}  // namespace
