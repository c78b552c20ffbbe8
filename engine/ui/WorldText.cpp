/*
 * Lists the enabled texts and sprites in the order they were enabled, entered in OnEnable and
 * taken out in OnDisable. A sprite's name is looked up on first use, and the result is kept until
 * the atlas version changes.
 */
#include "engine/ui/WorldText.h"

#include <nlohmann/json.hpp>

#include "engine/ui/UiResources.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
ui_detail::ComponentList<WorldText>& Texts() {
    static ui_detail::ComponentList<WorldText> list;
    return list;
}
ui_detail::ComponentList<SpriteRenderer>& Sprites() {
    static ui_detail::ComponentList<SpriteRenderer> list;
    return list;
}
}  // namespace

void WorldText::OnEnable() { Texts().Add(this); }
void WorldText::OnDisable() { Texts().Remove(this); }
const std::vector<WorldText*>& WorldText::AllTexts() { return Texts().Items(); }

void WorldText::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["text"] = text;
    out["alpha"] = style.color.a;
}

void SpriteRenderer::SetSprite(std::string_view name) {
    spriteName_ = std::string(name);
    sprite_ = nullptr;
    // The atlas version starts at 1, so 0 forces the next GetSprite to look up the new name.
    resolvedVersion_ = 0;
}

const Sprite* SpriteRenderer::GetSprite() const {
    if (spriteName_.empty()) return nullptr;
    if (resolvedVersion_ != UiResources::AtlasVersion()) {
        // A failed lookup is kept too: null is returned without another search until SetAtlas
        // raises the version or the name is set again.
        sprite_ = UiResources::FindSprite(spriteName_);
        resolvedVersion_ = UiResources::AtlasVersion();
    }
    return sprite_;
}

void SpriteRenderer::OnEnable() { Sprites().Add(this); }
void SpriteRenderer::OnDisable() { Sprites().Remove(this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::AllSprites() { return Sprites().Items(); }

void SpriteRenderer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["sprite"] = spriteName_;
    out["alpha"] = color.a;
}

}  // namespace engine
