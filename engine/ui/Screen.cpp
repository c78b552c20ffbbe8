/*
 * Holds the process-wide screen size, insets and size source in one lazily built state object.
 * Refresh pulls from the source through SetSize, and both setters raise the version just on a real
 * change, so polling an unchanged size costs dependants nothing.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

#include <glm/common.hpp>

namespace engine {

namespace {
struct ScreenState {
    glm::ivec2 size = Screen::kDefaultSize;
    std::function<glm::ivec2()> source;
    const void* sourceOwner = nullptr;
    glm::vec4 insets{0.0f};
    std::uint32_t version = 1;
};
ScreenState& State() {
    static ScreenState state;
    return state;
}
}  // namespace

glm::ivec2 Screen::Size() { return State().size; }

void Screen::SetSize(glm::ivec2 pixels) {
    pixels = glm::max(pixels, glm::ivec2(1));
    ScreenState& s = State();
    if (s.size != pixels) {
        s.size = pixels;
        ++s.version;
    }
}

void Screen::SetSizeSource(std::function<glm::ivec2()> source, const void* owner) {
    State().source = std::move(source);
    // An empty source records no owner, so a later clear by that owner finds nothing to match.
    State().sourceOwner = State().source ? owner : nullptr;
}

void Screen::ClearSizeSource(const void* owner) {
    if (State().sourceOwner == owner) SetSizeSource(nullptr);
}

void Screen::Refresh() {
    if (State().source) SetSize(State().source());
}

Rect Screen::SafeArea() {
    const ScreenState& s = State();
    const float w = static_cast<float>(s.size.x), h = static_cast<float>(s.size.y);
    // Left and bottom are cut first, and right and top get what remains, so the size cannot go
    // negative: width 100 with insets 80 and 50 gives right 20 and width 0.
    const float left = std::min(s.insets.x, w), bottom = std::min(s.insets.y, h);
    const float right = std::min(s.insets.z, w - left), top = std::min(s.insets.w, h - bottom);
    return Rect{left, bottom, w - left - right, h - bottom - top};
}

void Screen::SetSafeAreaInsets(glm::vec4 leftBottomRightTop) {
    leftBottomRightTop = glm::max(leftBottomRightTop, glm::vec4(0.0f));
    ScreenState& s = State();
    if (s.insets != leftBottomRightTop) {
        s.insets = leftBottomRightTop;
        ++s.version;
    }
}

glm::vec4 Screen::SafeAreaInsets() { return State().insets; }

std::uint32_t Screen::Version() { return State().version; }

// The version is not rewound; going through the setters raises it if anything changed, so
// dependants notice the reset.
void Screen::Reset() {
    ScreenState& s = State();
    s.source = nullptr;
    s.sourceOwner = nullptr;
    SetSize(kDefaultSize);
    SetSafeAreaInsets(glm::vec4(0.0f));
}

}  // namespace engine
