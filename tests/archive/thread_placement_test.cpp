#include "archive/thread_placement.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// The threads a command starts first each get a core of their own, and the
// creator keeps its core to itself until every other has one.
TEST(CorePlan, GivesEachThreadItsOwnCoreFirst) {
    const tcCorePlan cores;
    if (cores.Count() < 2) {
        for (unsigned n = 0; n < 4; ++n) {
            EXPECT_FALSE(cores.CoreFor(n));
        }
        GTEST_SKIP() << "one core: nothing to place";
    }
    std::set<int> given;
    for (unsigned n = 0; n < cores.Count(); ++n) {
        ASSERT_TRUE(cores.CoreFor(n));
        given.insert(*cores.CoreFor(n));
    }
    EXPECT_EQ(given.size(), cores.Count());
    EXPECT_EQ(cores.CoreFor(cores.Count()), cores.CoreFor(0));
}

#if defined(__linux__)
TEST(CorePlan, APlacedThreadRunsOnItsCore) {
    const tcCorePlan cores;
    if (cores.Count() < 2) {
        GTEST_SKIP() << "one core: nothing to place";
    }
    for (unsigned n = 0; n < cores.Count(); ++n) {
        int ranOn = -1;
        std::thread([&] {
            PlaceThisThread(cores.CoreFor(n));
            ranOn = sched_getcpu();
        }).join();
        EXPECT_EQ(ranOn, *cores.CoreFor(n));
    }
}
#endif

} // namespace
