// engine/ui/Image.h — a sprite (or a plain colour) filling an element's rectangle: simple,
// 9-sliced for panels, or filled (bars, radial timers).
//
// Sprites come from the UI atlas by name (UiResources.h); an unknown name is logged once and the
// image draws its colour alone. Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom,
// 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left (clockwise or not).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct Sprite;

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };

    Image() : Graphic(true) {}
    explicit Image(std::string_view spriteName) : Graphic(true), spriteName_(spriteName) {}
    Image(const Image&) = default;

    Type type = Type::Simple;
    bool preserveAspect = false;           // Simple and Filled: fit the sprite's shape, centred
    FillMethod fillMethod = FillMethod::Horizontal;  // Filled only
    int fillOrigin = 0;
    bool fillClockwise = true;             // Radial360
    float pixelsPerUnitMultiplier = 1.0f;  // Sliced: canvas units per sprite pixel of the borders
    float cornerRadius = 0.0f;             // canvas units; rounded corners of Simple and Filled

    void SetSprite(std::string_view name);  // "" clears it
    void SetSprite(const Sprite* sprite);   // from the atlas or any other texture
    const Sprite* GetSprite() const;
    const std::string& SpriteName() const { return spriteName_; }

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1 (NaN gives 0)

    // The part of `rect` that shows: reduced by preserveAspect, and for a Horizontal or Vertical
    // fill, cut to the filled part (a radial fill keeps the whole rectangle).
    Rect VisibleRect(const Rect& rect) const;
    // Sizes the rectangle to the sprite's pixel size (canvas units = sprite pixels).
    void SetNativeSize();

    void Draw(Renderer& renderer, const glm::mat3& toScreen, const Rect& rect, float groupAlpha) override;
    // "sprite", "type", and "fill" for filled images.
    void Inspect(nlohmann::json& out) const override;

private:
    Rect AspectRect(const Rect& rect) const;

    std::string spriteName_;
    mutable const Sprite* sprite_ = nullptr;
    mutable std::uint32_t resolvedVersion_ = 0;  // atlas version the name was looked up in
    bool external_ = false;                      // set by pointer, not from the atlas
    float fillAmount_ = 1.0f;
};

}  // namespace engine
