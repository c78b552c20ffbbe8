// sdk/modules/LMDebugConsoleScreen.h — the on-screen log console's look: a dark strip over the
// lower part of the screen with the current page in a scroll view and a "Clear" button.
//
// The engine's text has no rich-text markup, so the view shows the console's text with the
// "<color=...>" and "</color>" tags taken out (errors and warnings keep their line). Building is
// BuildDebugConsoleScreen(object) on the console's object, which must hold the LMDebugConsole.
// It starts hidden; the backquote key toggles it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "sdk/modules/LMDebugConsole.h"

namespace engine {
class ScrollRect;
class Text;
}  // namespace engine

namespace sdk {

class LMDebugConsoleScreen : public LMDebugConsoleView {
public:
    static constexpr int CanvasSortOrder = 2000;

    engine::Ref<engine::Text> text;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::GameObject> strip;  // hidden until the toggle key shows it

    void SetText(std::string_view value) override;
    void ScrollToBottom() override;

protected:
    // The backquote key (`) shows and hides the console in windowed runs.
    void Update() override;
};

// The text without colour tags.
std::string StripColorMarkup(std::string_view text);

void BuildDebugConsoleScreen(engine::GameObject& consoleObject);

}  // namespace sdk
