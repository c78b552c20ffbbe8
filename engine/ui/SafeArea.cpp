/*
 * Turns the safe rectangle into anchor fractions, redoing it before layout when the screen version
 * has moved on.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiWalk.h"

namespace engine {

void SafeArea::Apply() {
    RectTransform* rect = ui_detail::FindRect(*gameObject());
    if (!rect) return;
    const glm::vec2 screen(Screen::Size());
    const Rect safe = Screen::SafeArea();
    // With 1080×1920 and a top inset of 96, the anchors run from (0, 0) to (1, 0.95).
    rect->SetAnchors(glm::vec2(safe.x, safe.y) / screen, glm::vec2(safe.Right(), safe.Top()) / screen);
    appliedVersion_ = Screen::Version();
}

void SafeArea::OnPreLayout() {
    if (appliedVersion_ != Screen::Version()) Apply();
}

}  // namespace engine
