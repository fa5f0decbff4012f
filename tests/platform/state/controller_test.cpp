#include "state/controller.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

struct CounterController : state::Controller {
    static inline int alive = 0;
    CounterController() { ++alive; }
    ~CounterController() override { --alive; }
};

struct OtherController : state::Controller {};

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
    auto* other = state::put<OtherController>([] { return std::make_unique<OtherController>(); });
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(state::find<OtherController>(), other);
    EXPECT_NE(static_cast<state::Controller*>(other),
              static_cast<state::Controller*>(state::find<CounterController>()));
}

}  // namespace
