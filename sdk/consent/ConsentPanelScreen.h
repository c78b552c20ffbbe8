// sdk/consent/ConsentPanelScreen.h — the consent panel as the player sees it: a dimmed screen
// with a card holding a title, the explanation, three check-box rows and an accept button that is
// greyed out until all three are ticked.
//
// BuildConsentPanelScreen(panelObject) builds the screen under the panel object (which holds the
// ConsentPanel model) and adds the view that ties the two together: a tap on a row ticks its box
// through ConsentPanel::SetBoxTicked, the accept button presses ConsentPanel::PressAccept, and
// Refresh mirrors the model into the widgets. The canvas draws above every game screen.
#pragma once

#include <array>

#include "engine/core/Handle.h"
#include "sdk/consent/ConsentPanel.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Toggle;
}  // namespace engine

namespace sdk {

class ConsentPanelScreen : public ConsentPanelView {
public:
    static constexpr int CanvasSortOrder = 1000;

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;
    std::array<engine::Ref<engine::Toggle>, ConsentPanel::BoxCount> boxes;
    std::array<engine::Ref<engine::Text>, ConsentPanel::BoxCount> labels;
    engine::Ref<engine::Button> accept;
    engine::Ref<engine::Text> acceptText;

    void Refresh(const ConsentPanel& panel) override;

protected:
    void Awake() override;
};

void BuildConsentPanelScreen(engine::GameObject& panelObject);

}  // namespace sdk
