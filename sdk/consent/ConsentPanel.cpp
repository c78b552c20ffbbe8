/*
 * Holds the state of the consent panel's tick boxes and accept button, and reports changes through
 * events. A state change is followed by RefreshView(), which lets a ConsentPanelView on the same
 * object redraw.
 */
#include "sdk/consent/ConsentPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace sdk {

void ConsentPanel::SetBoxTicked(int index, bool ticked) {
    if (index < 0 || index >= BoxCount) return;
    bool& box = ticked_[static_cast<std::size_t>(index)];
    // Setting a box to its present state raises no event, so a listener that sets it again does
    // not cause a loop.
    if (box == ticked) return;
    box = ticked;
    // Raised after the new state is stored, so listeners can query TickedCount(), and before the
    // refresh, so the view also shows what they changed. They receive the state but not the box
    // index.
    OnBoxToggled.Raise(ticked);
    RefreshView();
}

void ConsentPanel::ToggleBox(int index) {
    if (index < 0 || index >= BoxCount) return;
    SetBoxTicked(index, !ticked_[static_cast<std::size_t>(index)]);
}

bool ConsentPanel::IsBoxTicked(int index) const {
    return index >= 0 && index < BoxCount && ticked_[static_cast<std::size_t>(index)];
}

int ConsentPanel::TickedCount() const {
    int n = 0;
    for (bool b : ticked_) n += b ? 1 : 0;
    return n;
}

void ConsentPanel::SetAcceptInteractable(bool interactable) {
    if (acceptInteractable_ == interactable) return;
    acceptInteractable_ = interactable;
    RefreshView();
}

// Returns whether the press counted; while the button is disabled, OnAccept is not raised.
bool ConsentPanel::PressAccept() {
    if (!acceptInteractable_) return false;
    OnAccept.Raise();
    return true;
}

void ConsentPanel::RefreshView() {
    // Without a game object or a view component, the panel still keeps its state and raises its
    // events.
    if (!gameObject()) return;
    if (auto* view = gameObject()->GetComponent<ConsentPanelView>()) view->Refresh(*this);
}

void ConsentPanel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["boxes"] = nlohmann::json::array({ticked_[0], ticked_[1], ticked_[2]});
    out["acceptInteractable"] = acceptInteractable_;
}

}  // namespace sdk
