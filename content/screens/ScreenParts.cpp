/*
 * Attaches shared components to UI objects and adjusts placed rectangles, keeping no state of its
 * own.
 */
#include "content/screens/ScreenParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/HudViews.h"

namespace content {

engine::Button* WithClick(engine::Button* button) {
    button->gameObject()->AddComponent<game::ButtonClickImpact>();
    return button;
}

engine::GameObject* PageObject(engine::GameObject* root, const char* name) {
    engine::RectTransform* rect = engine::CreateUiObject(name, root);
    rect->SetStretch();
    rect->gameObject()->AddComponent<engine::CanvasGroup>();
    return rect->gameObject();
}

engine::CanvasGroup* GroupOf(engine::Component* c) { return c->gameObject()->AddComponent<engine::CanvasGroup>(); }

void CentrePivot(engine::RectTransform* rect) {
    const glm::vec2 size = rect->SizeDelta();
    const glm::vec2 pivot = rect->Pivot();
    rect->SetPivot({0.5f, 0.5f});
    // The anchored position is where the pivot sits, so it shifts by the pivot's move times the
    // size: a 380 by 110 rectangle with pivot (0.5, 0) at (0, 50) goes to (0, 105).
    rect->SetAnchoredPosition(rect->AnchoredPosition() + (glm::vec2(0.5f) - pivot) * size);
}

}  // namespace content
