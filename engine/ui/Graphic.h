// engine/ui/Graphic.h — the base of what a canvas draws and the pointer hits: a colour, a tint
// that buttons drive, and whether it is a raycast target.
//
// Drawn colour = color × tint, with alpha also multiplied by the canvas groups above. The tint is
// kept apart from `color` so that game code may colour an element (green when affordable) while
// its button shades it when pressed or disabled.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Rect.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Renderer;
class RectTransform;

class Graphic : public UiComponent {
public:
    glm::vec4 color{1.0f};  // straight alpha
    bool raycastTarget = true;

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 tint) { tint_ = tint; }

    // color × tint, alpha times the groups' alpha.
    glm::vec4 DrawColor(float groupAlpha) const;
    // Alpha as drawn, groups included.
    float EffectiveAlpha() const;
    RectTransform* GetRectTransform() const;

    // ---- Used by the canvas walk ---------------------------------------------------------------
    // `toScreen` maps the element's own space (pivot at the origin) to pixels; `rect` is its
    // LocalRect.
    virtual void Draw(Renderer& renderer, const glm::mat3& toScreen, const Rect& rect, float groupAlpha) = 0;
    // A point in the element's own space; the default is the whole rectangle.
    virtual bool HitTest(glm::vec2 local, const Rect& rect) const { return rect.Contains(local); }

    // "color", "alpha" (as drawn, groups included), "raycastTarget".
    void Inspect(nlohmann::json& out) const override;

protected:
    explicit Graphic(bool raycastTargetByDefault, std::uint32_t roles = 0)
        : UiComponent(ui_role::kGraphic | roles), raycastTarget(raycastTargetByDefault) {}
    Graphic(const Graphic&) = default;
    // Adds a RectTransform when the object has none, so AddComponent<Image>() is enough.
    void Awake() override;

private:
    glm::vec4 tint_{1.0f};
};

}  // namespace engine
