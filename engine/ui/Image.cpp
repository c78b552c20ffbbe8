/*
 * Resolves an image's sprite and turns its settings into one quad for the renderer. A sprite is
 * held either by name, looked up lazily and again whenever the atlas version changes, or as an
 * external pointer that is returned as it was given. Draw and VisibleRect both start from
 * AspectRect, but only VisibleRect cuts the rectangle to the fill; Draw passes the fill settings
 * on with the quad.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiResources.h"

namespace engine {

void Image::SetSprite(std::string_view name) {
    spriteName_ = std::string(name);
    sprite_ = nullptr;
    external_ = false;
    // Drops the earlier lookup; GetSprite searches when this differs from the current atlas
    // version.
    resolvedVersion_ = 0;
}

void Image::SetSprite(const Sprite* sprite) {
    if (!sprite) {
        SetSprite(std::string_view{});
        return;
    }
    spriteName_ = sprite->name;
    sprite_ = sprite;
    const auto& atlas = UiResources::Atlas();
    // A sprite of the shared atlas is remembered by name, so a new atlas replaces it too.
    external_ = !(atlas && atlas->Contains(sprite->name) && atlas->Find(sprite->name) == sprite);
    resolvedVersion_ = UiResources::AtlasVersion();
}

const Sprite* Image::GetSprite() const {
    // An external sprite is never looked up again, so it must stay alive for as long as this image
    // refers to it.
    if (external_) return sprite_;
    if (spriteName_.empty()) return nullptr;
    const std::uint32_t version = UiResources::AtlasVersion();
    if (resolvedVersion_ != version) {
        sprite_ = UiResources::FindSprite(spriteName_);
        resolvedVersion_ = version;
    }
    return sprite_;
}

// NaN is tested first because its comparisons are all false, so std::clamp would return it
// unchanged.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

Rect Image::AspectRect(const Rect& rect) const {
    const Sprite* sprite = preserveAspect && type != Type::Sliced ? GetSprite() : nullptr;
    if (!sprite || sprite->size.x <= 0.0f || sprite->size.y <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f)
        return rect;
    const float spriteAspect = sprite->size.x / sprite->size.y;
    Rect r = rect;
    // A 200 by 100 rectangle with a square sprite has aspect 2 against 1, so the width becomes 100
    // and x moves by 50 to centre it. A narrower rectangle loses height instead.
    if (rect.width / rect.height > spriteAspect) {
        r.width = rect.height * spriteAspect;
        r.x += (rect.width - r.width) * 0.5f;
    } else {
        r.height = rect.width / spriteAspect;
        r.y += (rect.height - r.height) * 0.5f;
    }
    return r;
}

Rect Image::VisibleRect(const Rect& rect) const {
    Rect r = AspectRect(rect);
    if (type != Type::Filled) return r;
    if (fillMethod == FillMethod::Horizontal) {
        const float w = r.width * fillAmount_;
        // The far origin keeps the opposite edge fixed: at width 100 and fill 0.3, the visible 30
        // units start 70 further along.
        if (fillOrigin == 1) r.x += r.width - w;
        r.width = w;
    } else if (fillMethod == FillMethod::Vertical) {
        const float h = r.height * fillAmount_;
        if (fillOrigin == 1) r.y += r.height - h;
        r.height = h;
    }
    return r;
}

void Image::SetNativeSize() {
    const Sprite* sprite = GetSprite();
    if (auto* rect = GetRectTransform(); rect && sprite) rect->SetSize(sprite->size);
}

void Image::Draw(Renderer& renderer, const glm::mat3& toScreen, const Rect& rect, float groupAlpha) {
    UiQuad q;
    q.color = DrawColor(groupAlpha);
    if (q.color.a <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
    q.transform = toScreen;
    q.sprite = GetSprite();
    switch (type) {
        case Type::Simple:
            q.rect = AspectRect(rect);
            q.cornerRadius = cornerRadius;
            break;
        case Type::Sliced:
            q.rect = rect;
            // Without a sprite or without borders, the quad is drawn unsliced.
            q.sliced = q.sprite && q.sprite->HasBorder();
            q.sliceScale = pixelsPerUnitMultiplier;
            break;
        case Type::Filled:
            // An empty fill submits no quad.
            if (fillAmount_ <= 0.0f && fillMethod != FillMethod::None) return;
            q.rect = AspectRect(rect);
            q.cornerRadius = cornerRadius;
            q.fill = fillMethod;
            q.fillOrigin = fillOrigin;
            q.fillAmount = fillAmount_;
            q.fillClockwise = fillClockwise;
            break;
    }
    renderer.DrawQuad(q);
}

void Image::Inspect(nlohmann::json& out) const {
    Graphic::Inspect(out);
    out["sprite"] = spriteName_;
    static constexpr const char* kTypes[] = {"Simple", "Sliced", "Filled"};
    out["type"] = kTypes[static_cast<int>(type)];
    if (type == Type::Filled) out["fill"] = fillAmount_;
}

}  // namespace engine
