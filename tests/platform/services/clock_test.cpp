/*
 * Tests the services clock through an installed FakeClock: a coroutine sleep ends only when fake
 * time reaches its due moment, and a timer whose context object is destroyed before it falls due
 * is skipped. Each test installs the fake first and uninstalls it last.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QObject>

#include "fake_clock.h"
#include "services/clock.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<> sleepThenMark(bool* woke) {
    co_await services::sleepFor(1000ms);
    *woke = true;
}

}  // namespace

TEST(Clock, aSleepEndsWhenItsTimeHasPassedOnTheInstalledClock) {
    FakeClock& clock = FakeClock::install();
    bool woke = false;
    auto task = sleepThenMark(&woke);
    // 999 ms leaves the 1000 ms sleep one millisecond short. The next 1 ms lands exactly on its
    // due time, which advance() fires.
    clock.advance(999ms);
    EXPECT_FALSE(woke);
    clock.advance(1ms);
    EXPECT_TRUE(woke);
    FakeClock::uninstall();
}

TEST(Clock, aTimerWhoseContextIsGoneDoesNotFire) {
    FakeClock& clock = FakeClock::install();
    int fired = 0;
    auto context = std::make_unique<QObject>();
    services::Clock::instance().singleShot(2000ms, context.get(), [&] { ++fired; });
    services::Clock::instance().singleShot(3000ms, context.get(), [&] { ++fired; });
    clock.advance(2000ms);
    context.reset();
    clock.advance(5000ms);
    EXPECT_EQ(fired, 1);
    // The clock ends at its start time plus 7 s (2000 ms + 5000 ms), even though the second timer
    // was skipped on the way.
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 12, 16), QTime(15, 5, 7)));
    FakeClock::uninstall();
}
