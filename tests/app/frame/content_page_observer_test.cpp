/*
 * Checks that ContentPageObserver, once added to a Navigator, fires its callback only when a pop
 * empties the navigator and not for pops of pages stacked above the first one.
 */
#include "frame/content_page_observer.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "state/navigator.h"
#include "test_application.h"

using morphello::ContentPageObserver;

namespace {

TEST(ContentPageObserver, CallsOnPopOnlyWhenTheOnlyPageIsPopped) {
    testApplication();
    int pops = 0;
    state::Navigator navigator;
    navigator.addObserver(std::make_unique<ContentPageObserver>([&] { ++pops; }));
    navigator.push([] { return new QWidget; });
    navigator.push([] { return new QWidget; });  // e.g. a dialog or a page over the content page
    navigator.push([] { return new QWidget; });
    navigator.pop();
    navigator.pop();
    EXPECT_EQ(pops, 0);
    // Only this third pop removes the last page, taking the depth from 1 to 0, and the callback
    // runs exactly once.
    navigator.pop();
    EXPECT_EQ(pops, 1);
}

}  // namespace
