#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine {

void SafeArea::Apply() {
    auto* rect = gameObject()->GetComponent<RectTransform>();
    if (!rect) return;
    const glm::vec2 screen(Screen::Size());
    const Rect safe = Screen::SafeArea();
    rect->SetAnchors(glm::vec2(safe.x, safe.y) / screen, glm::vec2(safe.Right(), safe.Top()) / screen);
    appliedVersion_ = Screen::Version();
}

void SafeArea::OnPreLayout() {
    if (appliedVersion_ != Screen::Version()) Apply();
}

}  // namespace engine
