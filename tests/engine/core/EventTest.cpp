// Multicast events: listeners added while the event is raised wait for the next raise, even when
// the list must grow under the running listener; member listeners come and go without the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "support/CountingAllocator.h"

namespace {

struct Counter {
    int hits = 0;
    int sum = 0;
    void Hit(int v) {
        ++hits;
        sum += v;
    }
};

TEST(Event, ListenersAddedDuringARaiseThatGrowsTheListWaitForTheNextOne) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    Counter counter;
    // The first listener adds many more while it runs, outgrowing the list's storage; it keeps
    // running on its own copy, and writes after the growth.
    event.Add([&](int v) {
        for (int i = 0; i < 40; ++i) event.Add(&counter, &Counter::Hit);
        calls.push_back("first " + std::to_string(v));
    });
    event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
    EXPECT_EQ(counter.hits, 0) << "added during the raise";
    calls.clear();
    event.Remove(&counter, &Counter::Hit);  // the most recently added one
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2"}));
    EXPECT_EQ(counter.hits, 39);
    EXPECT_EQ(counter.sum, 78);
}

TEST(Event, MemberListenersComeAndGoWithoutTheHeapOnceTheListHasGrown) {
    engine::Event<int> event;
    Counter a, b;
    auto cycle = [&] {
        event.Add(&a, &Counter::Hit);
        event.Add(&b, &Counter::Hit);
        event.Raise(3);
        event.Remove(&a, &Counter::Hit);
        event.Remove(&b, &Counter::Hit);
    };
    cycle();
    const std::uint64_t before = testsupport::AllocationCount();
    for (int i = 0; i < 100; ++i) cycle();
    EXPECT_EQ(testsupport::AllocationCount(), before);
    EXPECT_EQ(a.hits, 101);
    EXPECT_EQ(b.sum, 303);
    event.Raise(1);
    EXPECT_EQ(a.hits, 101) << "removed";
}

// Listeners that leave during raises (themselves, others, in a nested raise) are never called
// again, and their places are freed once the outermost raise is over: the list does not grow.
TEST(Event, ListenersRemovedDuringARaiseAreTidiedAwayWhenItEnds) {
    engine::Event<int> event;
    Counter stays, leaves;
    int nested = 0;
    const engine::ListenerId outer = event.Add([&](int v) {
        event.Remove(&leaves, &Counter::Hit);  // one further down the list
        if (v > 0 && nested++ % 2 == 0) event.Raise(0);  // a nested raise, itself removing
    });
    event.Add(&stays, &Counter::Hit);
    auto cycle = [&](int v) {
        event.Add(&leaves, &Counter::Hit);
        event.Raise(v);
    };
    cycle(1);
    const std::uint64_t before = testsupport::AllocationCount();
    for (int i = 0; i < 100; ++i) cycle(1);
    EXPECT_EQ(testsupport::AllocationCount(), before) << "the removed places were freed";
    EXPECT_EQ(leaves.hits, 0);
    EXPECT_EQ(stays.hits, 101 + 51) << "once per raise, nested ones included";
    event.Remove(outer);
    event.Raise(5);
    EXPECT_EQ(stays.sum, 101 + 5);
    EXPECT_TRUE(event.HasListeners());
}

}  // namespace
