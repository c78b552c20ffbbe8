/*
 * Empties SDL's event queue in one call and passes each event on as it is read: pointer and key
 * events are queued on the engine's input, while lifecycle and focus events go to the engine
 * itself. Mouse and touch positions both go through the window's WindowToScreen, so the input sees
 * a single pointer in one coordinate system. Nothing is remembered between calls.
 */
#include "app/WindowEvents.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Window.h"

namespace app {

namespace {

// The three ranges are mapped by offset: SDLK_c is 2 past SDLK_a, so it becomes Key::A + 2. This
// holds only while engine::Key keeps its letters, digits and F1 to F12 contiguous and in SDL's
// order.
engine::Key toKey(SDL_Keycode code) {
    using engine::Key;
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_BACKQUOTE: return Key::Backquote;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        // The caller queues unmapped keys too, as Key::None.
        default: return Key::None;
    }
}

}  // namespace

void PumpWindowEvents(engine::Engine& engine, engine::Window& window) {
    engine::Input& input = engine.GetInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:  // the loop ends and the runtime sends the application quit
            case SDL_APP_TERMINATING:
                // Only requests the quit: the break leaves the switch, so events still waiting are
                // handled as usual.
                engine.RequestQuit();
                break;
            // A phone build's own lifecycle: the app sent to the background and brought back.
            case SDL_APP_WILLENTERBACKGROUND: engine.SendApplicationPause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: engine.SendApplicationPause(false); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL can also report a touch as a mouse event marked SDL_TOUCH_MOUSEID. The
                // finger cases below handle touches, so without this test one tap would press
                // twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.QueuePointerButton(e.type == SDL_MOUSEBUTTONDOWN,
                                             window.WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.QueuePointerMove(window.WindowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Touch coordinates are 0..1 of the window; only the first finger drives the pointer.
                if (e.tfinger.fingerId != 0) break;
                const glm::ivec2 size = window.Size();
                // Scaling by the window size gives the units mouse events use: x = 0.5 in a window
                // 800 wide becomes 400.
                const glm::vec2 point = window.WindowToScreen({e.tfinger.x * static_cast<float>(size.x), e.tfinger.y * static_cast<float>(size.y)});
                if (e.type == SDL_FINGERMOTION) input.QueuePointerMove(point);
                else input.QueuePointerButton(e.type == SDL_FINGERDOWN, point);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Holding a key makes SDL send repeated key-downs; dropping them leaves one press
                // and one release, and keeps a held F11 from toggling again and again.
                if (e.key.repeat) break;
                // F11 switches between the window and the whole desktop, as desktop games do.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !window.SetFullscreen(!window.IsFullscreen()))
                    engine::Log::Warningf("Fullscreen switch refused: {}", SDL_GetError());
                // F11 gets here as well, so the engine sees it as a key besides the switch.
                input.QueueKey(toKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_WINDOWEVENT:
                // On a desktop, minimising is what sending a phone app to the background is.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SendApplicationFocus(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SendApplicationFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SendApplicationPause(true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.SendApplicationPause(false);
                break;
            default: break;
        }
    }
}

}  // namespace app
