/*
 * Translates between key names and key codes, and turns queued pointer and key changes into
 * per-frame state. The Queue methods only append; BeginFrame applies events in order, sets the
 * held state and the one-frame down and up flags, and leaves what it can't apply yet for the next
 * frame. Virtual axis values bypass the queue and are added to the held keys when an axis is read.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
struct KeyNameEntry {
    Key key;
    std::string_view name;
};
constexpr KeyNameEntry kNamed[] = {
    {Key::Space, "space"}, {Key::Enter, "enter"}, {Key::Escape, "escape"}, {Key::Tab, "tab"},
    {Key::Backspace, "backspace"}, {Key::Backquote, "backquote"}, {Key::Left, "left"},
    {Key::Right, "right"}, {Key::Up, "up"}, {Key::Down, "down"},
};
}  // namespace

Key KeyFromName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() == 1) {
        char c = lower[0];
        // This arithmetic, and the reverse in KeyName, needs the letters, digits and function keys
        // to stay contiguous and in order in the enum: 'c' is A + 2.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
        if (c == '`') return Key::Backquote;
        if (c == ' ') return Key::Space;
    }
    // A lone "f" was already returned as a letter. Longer names starting with f are decided here
    // and never reach kNamed, so "f5" gives F5 while "f13" and "fx" give None.
    if (lower.size() >= 2 && lower[0] == 'f') {
        int n = 0;
        for (std::size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return Key::None;
            n = n * 10 + (lower[i] - '0');
        }
        if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
        return Key::None;
    }
    for (const auto& e : kNamed)
        if (e.name == lower) return e.key;
    return Key::None;
}

// Returns views of string literals, which stay valid for the whole program. None, Count and keys
// without a table entry give "none".
std::string_view KeyName(Key key) {
    static const std::string_view letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                               "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const std::string_view fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return letters[k - static_cast<int>(Key::A)];
    if (key >= Key::Digit0 && key <= Key::Digit9) return digits[k - static_cast<int>(Key::Digit0)];
    if (key >= Key::F1 && key <= Key::F12) return fkeys[k - static_cast<int>(Key::F1)];
    for (const auto& e : kNamed)
        if (e.key == key) return e.name;
    return "none";
}

void Input::QueuePointerMove(glm::vec2 position) { queue_.push_back({Event::Kind::Move, position, false, Key::None}); }
void Input::QueuePointerButton(bool down, glm::vec2 position) {
    queue_.push_back({Event::Kind::Button, position, down, Key::None});
}
void Input::QueueKey(Key key, bool down) {
    // Count is the size of the key arrays, so as an index it would lie one past their end.
    if (key == Key::None || key == Key::Count) return;
    queue_.push_back({Event::Kind::Key, {}, down, key});
}

// Takes effect at once and persists until set again, since BeginFrame doesn't clear it. Unknown
// axis names are ignored.
void Input::SetVirtualAxis(std::string_view axis, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    if (axis == "Horizontal") virtualHorizontal_ = value;
    else if (axis == "Vertical") virtualVertical_ = value;
}

void Input::BeginFrame() {
    // Only the one-frame flags are cleared; the held flags carry over and are what later events
    // are compared with.
    buttonDown_ = buttonUp_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    bool buttonChanged = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyChanged{};
    // Apply queued events in order, but at most one transition per button or key per frame, so
    // that a press and release queued together are both seen.
    while (head_ < queue_.size()) {
        const Event& e = queue_[head_];
        if (e.kind == Event::Kind::Move) {
            pointer_ = e.position;
        } else if (e.kind == Event::Kind::Button) {
            if (e.down == buttonHeld_) {  // no change: just a position update
                pointer_ = e.position;
            } else {
                // Stopping the whole loop, rather than skipping this event, keeps later moves and
                // keys in order behind it. Down, up, down queued together take three frames, one
                // transition each. The pointer also stays where the last applied event put it.
                if (buttonChanged) break;
                buttonChanged = true;
                pointer_ = e.position;
                buttonHeld_ = e.down;
                (e.down ? buttonDown_ : buttonUp_) = true;
            }
        } else {
            std::size_t i = Index(e.key);
            // A repeated down for a key already held is consumed without setting keyDown_ again.
            if (e.down != keyHeld_[i]) {
                if (keyChanged[i]) break;
                keyChanged[i] = true;
                keyHeld_[i] = e.down;
                (e.down ? keyDown_[i] : keyUp_[i]) = true;
            }
        }
        // Reached only for applied events; a break leaves head_ on the event that opens the next
        // frame.
        ++head_;
    }
    // Drop what was applied; the rest (a second press in one frame) waits for the next frame.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
}

float Input::Axis(std::string_view axis) const {
    float v = 0.0f;
    if (axis == "Horizontal") {
        if (KeyHeld(Key::Left) || KeyHeld(Key::A)) v -= 1.0f;
        if (KeyHeld(Key::Right) || KeyHeld(Key::D)) v += 1.0f;
        v += virtualHorizontal_;
    } else if (axis == "Vertical") {
        if (KeyHeld(Key::Down) || KeyHeld(Key::S)) v -= 1.0f;
        if (KeyHeld(Key::Up) || KeyHeld(Key::W)) v += 1.0f;
        v += virtualVertical_;
    }
    return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace engine
