// content/screens/ScreenParts.h — the few level-screen conventions the mining screens' builders
// share (the kit's element builders are in uikit/Widgets.h).
#pragma once

namespace engine {
class Button;
class CanvasGroup;
class Component;
class GameObject;
}  // namespace engine

namespace content {

// The click sound and haptic every button of the level gives; returns `button`.
engine::Button* WithClick(engine::Button* button);
// A full-screen page object `name` under `root` with its group fade.
engine::GameObject* PageObject(engine::GameObject* root, const char* name);
// A group fade added to the component's object.
engine::CanvasGroup* GroupOf(engine::Component* c);

}  // namespace content
