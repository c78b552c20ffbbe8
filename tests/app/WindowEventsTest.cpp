// The window's lifecycle events as the game hears them: a desktop's focus and minimise, and a
// phone build's trips to the background and back, its termination, and the store committed as the
// game is left.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/WindowEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Window.h"
#include "support/EngineFixture.h"

namespace {

// Writes down every application event in the order heard.
class LifecycleProbe final : public engine::Component {
public:
    std::vector<std::string> heard;
    void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "unfocus"); }
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
};

// Adds nothing to the engine fixture: it gives the suite its own name, while eng and log used
// below come from the base.
class WindowEvents : public testsupport::EngineTest {};

TEST_F(WindowEvents, LifecycleEventsReachTheGameAndLeavingRunsTheLeaveHookAfterThem) {
    // The pump needs a real window object, so a machine that cannot create even a headless one
    // skips the test rather than failing it.
    const std::unique_ptr<engine::Window> window = engine::Window::Create({.headless = true});
    if (!window) GTEST_SKIP() << "no offscreen GL window here: " << log.All();
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<LifecycleProbe>();
    // The hook writes into the same list as the probe, so one comparison checks both what was
    // heard and that the commit came after it.
    eng->SetLeaveHook([probe] { probe->heard.push_back("commit"); });

    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<std::string> heard;
    };
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    };
    auto appEvent = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    // The three ways of leaving end in "commit"; the three ways of coming back must not run the
    // hook, so their lists hold a single entry.
    const Case cases[] = {
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {"unfocus", "commit"}},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {"focus"}},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), {"pause", "commit"}},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), {"resume"}},
        {"phone: to the background", appEvent(SDL_APP_WILLENTERBACKGROUND), {"pause", "commit"}},
        {"phone: back", appEvent(SDL_APP_DIDENTERFOREGROUND), {"resume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating the window or an earlier row may have left events queued; pumped along with
        // this row's event, they would add entries to the list.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        probe->heard.clear();
        // SDL_PushEvent takes a non-const pointer, so the const row is copied first. It returns 1
        // only when the event was queued: 0 means filtered out, a negative value an error.
        SDL_Event e = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        app::PumpWindowEvents(*eng, *window);
        EXPECT_EQ(probe->heard, c.heard);
    }
    // Checked before the terminating event is sent, so the quit seen afterwards can only come from
    // that event and not from a focus, minimise or background row.
    EXPECT_FALSE(eng->QuitRequested());
    SDL_Event terminating = appEvent(SDL_APP_TERMINATING);
    ASSERT_EQ(SDL_PushEvent(&terminating), 1);
    app::PumpWindowEvents(*eng, *window);
    EXPECT_TRUE(eng->QuitRequested()) << "the system ending the app is a quit";
}

}  // namespace
