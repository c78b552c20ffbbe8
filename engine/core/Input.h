// engine/core/Input.h — the engine's input state: the primary pointer, keys and virtual axes.
//
// The window (SDL) or the automation protocol queue raw changes at any time between frames; the
// frame loop latches them at the start of each frame, so "went down this frame" and "went up this
// frame" are stable for the whole frame. A press and a release queued for the same frame are
// spread over two frames, so no gesture is lost. Positions are in screen pixels, origin at the
// bottom left (y up), as the UI and camera code expect.
#pragma once

#include <array>
#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

enum class Key : std::uint16_t {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Tab, Backspace, Backquote, Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Count
};

// "a".."z", "0".."9", "space", "enter", "escape", "tab", "backspace", "backquote", "left",
// "right", "up", "down", "f1".."f12"; Key::None for anything else.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

class Input {
public:
    // Feeding (window or automation), any time between frames; main thread.
    void QueuePointerMove(glm::vec2 position);
    void QueuePointerButton(bool down, glm::vec2 position);
    void QueueKey(Key key, bool down);
    // A virtual axis value set by an on-screen control ("Horizontal", "Vertical"), -1..1.
    void SetVirtualAxis(std::string_view axis, float value);

    // Called by the frame loop at the start of a frame.
    void BeginFrame();

    // Reading, during a frame.
    glm::vec2 PointerPosition() const { return pointer_; }
    bool PointerDown() const { return buttonDown_; }      // went down this frame
    bool PointerHeld() const { return buttonHeld_; }      // held (also in the frame it went down)
    bool PointerUp() const { return buttonUp_; }          // went up this frame
    bool KeyDown(Key k) const { return keyDown_[Index(k)]; }
    bool KeyHeld(Key k) const { return keyHeld_[Index(k)]; }
    bool KeyUp(Key k) const { return keyUp_[Index(k)]; }
    // Arrow keys and WASD plus the virtual axis of the same name, clamped to -1..1.
    float Axis(std::string_view axis) const;

    bool MultiTouchEnabled() const { return multiTouch_; }
    void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }
    bool HasPendingEvents() const { return head_ < queue_.size(); }

    Input() { queue_.reserve(64); }

private:
    struct Event {
        enum class Kind { Move, Button, Key } kind;
        glm::vec2 position{0.0f};
        bool down = false;
        Key key = Key::None;
    };
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }

    // Events not yet applied are queue_[head_..]; the vector keeps its capacity, so steady frames
    // queue and latch without allocating.
    std::vector<Event> queue_;
    std::size_t head_ = 0;
    glm::vec2 pointer_{0.0f};
    bool buttonDown_ = false, buttonHeld_ = false, buttonUp_ = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyDown_{}, keyHeld_{}, keyUp_{};
    float virtualHorizontal_ = 0.0f, virtualVertical_ = 0.0f;
    bool multiTouch_ = true;
};

}  // namespace engine
