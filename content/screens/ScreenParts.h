// content/screens/ScreenParts.h — the few level-screen conventions the mining screens' builders
// share (the kit's element builders are in uikit/Widgets.h).
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace engine {
class CanvasGroup;
class Component;
class GameObject;
class RectTransform;
}  // namespace engine

namespace content {

// The click sound and haptic every button of the level gives; returns `button`.
engine::Button* WithClick(engine::Button* button);
// A full-screen page object `name` under `root` with its group fade.
engine::GameObject* PageObject(engine::GameObject* root, const char* name);
// A group fade added to the component's object.
engine::CanvasGroup* GroupOf(engine::Component* c);
// Moves a placed rectangle's pivot to its centre without moving it (so that it grows from the middle).
void CentrePivot(engine::RectTransform* rect);

// Calls `action` of `target` on every click of `button`, while the target lives.
template <class T>
void OnClick(engine::Button* button, T* target, void (T::*action)()) {
    engine::Ref<T> ref(target);
    button->onClick.Add([ref, action] {
        if (T* t = ref.Get()) (t->*action)();
    });
}

}  // namespace content
