/*
 * Runs coroutine routines on a host component and checks in which frame each wait lets them go on,
 * then checks how events treat their listeners. A routine starts inside StartRoutine and runs to
 * its first wait; after that, Frames steps the engine and resumes it. The routines report through
 * references to a trace or to locals of the test, which must outlive them. The event tests need no
 * engine and look at changes to the listener list made while it is being raised.
 */
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Host : Component {};

class Routines : public testsupport::EngineTest {
protected:
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> trace;
};

Routine child(std::vector<std::string>& t) {
    t.push_back("child-start");
    co_await NextFrame{};
    t.push_back("child-end");
}

Routine parent(std::vector<std::string>& t) {
    t.push_back("start");
    co_await NextFrame{};
    t.push_back("frame");
    // The child runs as part of this routine: it starts in the same frame, and its end lets the
    // parent go on without waiting for another frame.
    co_await child(t);
    t.push_back("after-child");
    co_await WaitSeconds{1.0};
    t.push_back("after-1s");
}

TEST_F(Routines, RunAtOnceThenResumeOnWaits) {
    RoutineHandle h = host->StartRoutine(parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(eng->IsRoutineRunning(h));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "frame", "child-start"}));
    Frames(1);
    EXPECT_EQ(trace.back(), "after-child");
    // The one-second wait began in the second frame; 59 more frames are too few and the 60th ends
    // it, so a frame is worth about 1/60 s.
    Frames(59);
    EXPECT_EQ(trace.back(), "after-child");
    Frames(1);
    EXPECT_EQ(trace.back(), "after-1s");
    EXPECT_FALSE(eng->IsRoutineRunning(h));
}

TEST_F(Routines, RealSecondsIgnoreTimeScaleAndGameSecondsDoNot) {
    bool real = false, game = false;
    // The lambda takes its data as a parameter, not a capture: the closure is a temporary that
    // dies with this statement, while parameters live in the coroutine's own frame.
    host->StartRoutine([](bool& r) -> Routine { co_await WaitRealSeconds{0.5}; r = true; }(real));
    host->StartRoutine([](bool& g) -> Routine { co_await WaitSeconds{0.5}; g = true; }(game));
    eng->SetTimeScale(0.0f);
    // 31 frames are about 0.52 real seconds, just past the wait, while game time stands still at
    // scale 0.
    Frames(31);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
}

TEST_F(Routines, UntilWhileAndEndOfFrame) {
    int flag = 0;
    host->StartRoutine([](int& f, std::vector<std::string>& t) -> Routine {
        co_await WaitUntil{[&f] { return f == 1; }};
        t.push_back("until");
        co_await WaitWhile{[&f] { return f == 1; }};
        t.push_back("while");
        co_await EndOfFrame{};
        t.push_back("eof");
    }(flag, trace));
    Frames(3);
    EXPECT_TRUE(trace.empty());
    flag = 1;
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"until"}));
    flag = 2;
    Frames(1);
    // The end-of-frame wait is over within the same frame that ended WaitWhile, so one step adds
    // both entries.
    EXPECT_EQ(trace, (std::vector<std::string>{"until", "while", "eof"}));
}

TEST_F(Routines, StopWhenOwnerDeactivatedOrDestroyedOrByHandle) {
    int ticks = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    RoutineHandle h = host->StartRoutine(loop(ticks));
    Frames(2);
    // One tick at the start, before the first wait, plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(eng->IsRoutineRunning(h));
    host->gameObject()->SetActive(true);
    Frames(2);
    // Deactivating ended the routine for good; activating the object again does not resume it.
    EXPECT_EQ(ticks, 3);

    h = host->StartRoutine(loop(ticks));
    host->StopRoutine(h);
    Frames(1);
    // The start itself ticked once, from 3 to 4, and the stop came before any frame could add
    // more.
    EXPECT_EQ(ticks, 4);

    host->StartRoutine(loop(ticks));
    Destroy(host->gameObject());
    Frames(2);
    EXPECT_EQ(ticks, 5);
}

TEST_F(Routines, ExceptionEndsOnlyThatRoutine) {
    host->StartRoutine([]() -> Routine {
        // Waiting first makes the exception come out of a resume during a frame, not out of
        // StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }());
    bool other = false;
    host->StartRoutine([](bool& o) -> Routine { co_await WaitSeconds{0.1}; o = true; }(other));
    Frames(10);
    EXPECT_TRUE(other);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(Routines, RoutineMayStopItself) {
    int n = 0;
    RoutineHandle self;
    // The handle is passed by reference because it is assigned only after StartRoutine returns;
    // the first wait makes sure it is set before it is read.
    self = host->StartRoutine([](int& c, Host* h, RoutineHandle& me) -> Routine {
        co_await NextFrame{};
        ++c;
        // Stopping does not cut off the running code at once: it goes on to the next wait and is
        // not resumed from there, so n stays 1.
        h->StopRoutine(me);
        co_await NextFrame{};
        ++c;
    }(n, host, self));
    Frames(3);
    EXPECT_EQ(n, 1);
}

// ---- Events ----

struct Listener {
    int hits = 0;
    void On(int v) { hits += v; }
};

TEST(Event, AddRemoveByIdentityAndDuringRaise) {
    Event<int> e;
    e.Raise(1);  // no listener: nothing
    Listener a, b;
    e.Add(&a, &Listener::On);
    e.Add(&b, &Listener::On);
    e.Raise(2);
    EXPECT_EQ(a.hits, 2);
    EXPECT_EQ(b.hits, 2);
    e.Remove(&a, &Listener::On);
    e.Raise(1);
    EXPECT_EQ(a.hits, 2);
    EXPECT_EQ(b.hits, 3);

    // A listener that removes another and adds a new one while raised.
    int added = 0;
    // Declared before the lambda that captures it by reference; it gets its value when Add
    // returns, ahead of the raise that uses it.
    ListenerId selfId = 0;
    selfId = e.Add([&](int) {
        e.Remove(&b, &Listener::On);
        e.Add([&](int) { ++added; });
        e.Remove(selfId);
    });
    e.Raise(10);
    EXPECT_EQ(b.hits, 13) << "b was called before the remover ran";
    EXPECT_EQ(added, 0) << "added during the raise: first called next time";
    // Only the listener added during the last raise is left, as the remover took itself out too;
    // otherwise it would add another here.
    e.Raise(10);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(b.hits, 13) << "removed during the last raise";

    // The event still has a listener at this point, so an empty copy shows that copying leaves
    // listeners behind.
    Event<int> copy = e;
    EXPECT_FALSE(copy.HasListeners());
}

}  // namespace

namespace {

TEST_F(Routines, WaitUntilOnSharedStateCapturesAPointerToIt) {
    auto flag = std::make_shared<bool>(false);
    bool done = false;
    // The shared pointer is taken by value, so the coroutine's frame holds its own share for as
    // long as the wait may read through the raw pointer.
    host->StartRoutine([](std::shared_ptr<bool> f, bool& d) -> Routine {
        co_await WaitUntil{[p = f.get()] { return *p; }};  // the routine's parameter keeps it alive
        d = true;
    }(flag, done));
    Frames(2);
    EXPECT_FALSE(done);
    *flag = true;
    Frames(1);
    EXPECT_TRUE(done);
}

}  // namespace
