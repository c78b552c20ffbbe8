/*
 * Folds and unfolds a row of buttons by tweening its x scale between 0 and 1. The public calls set
 * isOpen first and then hand the target scale to ScaleRow, which replaces the running tween. Taps
 * are blocked through the canvas group from a tween's start to its completion, and SetupPanel
 * restores the folded, tappable state whenever the panel is enabled.
 */
#include "uikit/SettingsPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace uikit {

void SettingsPanel::SetupPanel() {
    scaleTween.Stop();
    // Only x is folded; y and z stay at 1, so the row keeps its height when it opens.
    if (engine::HorizontalLayoutGroup* row = horizontalLayout.Get()) row->transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    // A fold cut short by a disable must not leave the row closed to taps.
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->interactable = true;
    isOpen = false;
}

void SettingsPanel::OpenClosePanel() {
    // Decides by the flag and not by the scale, so a press halfway through an unfold folds the
    // row.
    if (isOpen) Hide();
    else Show();
}

void SettingsPanel::Show() {
    isOpen = true;
    ScaleRow(1.0f);
}

void SettingsPanel::Hide() {
    isOpen = false;
    ScaleRow(0.0f);
}

void SettingsPanel::ScaleRow(float x) {
    engine::HorizontalLayoutGroup* row = horizontalLayout.Get();
    if (!row) {
        engine::Log::Errorf("Settings panel '{}' has no row to unfold.", gameObject()->Name());
        return;
    }
    // Not completed, so the next tween starts from the present width: reversed at x 0.4, the row
    // folds from 0.4 to 0 over the full openDuration.
    scaleTween.Stop();
    engine::Ref<engine::GameObject> rowObject(row->gameObject());
    // A copy of the reference, so the callbacks need no pointer to the panel.
    engine::Ref<engine::CanvasGroup> group = canvasGroup;
    scaleTween = engine::tween::ToAxis(
                     [rowObject] { return rowObject ? rowObject->transform().LocalScale() : glm::vec3(1.0f); },
                     [rowObject](glm::vec3 s) {
                         if (rowObject) rowObject->transform().SetLocalScale(s);
                     },
                     engine::TweenAxis::X, x, openDuration)
                     .SetEase(ease)
                     .SetLink(row->gameObject())
                     .SetOnStart([group] {
                         if (group) group->interactable = false;
                     })
                     .SetOnComplete([group] {
                         // Runs only for a tween that reaches its end. When one tween replaces
                         // another, the later one reopens the row to taps.
                         if (group) group->interactable = true;
                     });
}

void SettingsPanel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isOpen"] = isOpen;
}

}  // namespace uikit
