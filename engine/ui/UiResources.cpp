/*
 * Holds one set of UI drawing resources in a function-local static, built on first use, with a
 * version number that tells holders of looked-up sprites when to look them up again.
 */
#include "engine/ui/UiResources.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct Resources {
    std::shared_ptr<const SpriteAtlas> atlas;
    // Starts at 1, so a holder whose remembered version is 0 counts as stale even before the first
    // SetAtlas.
    std::uint32_t version = 1;
    bool reportedNoAtlas = false;
    FontSet fonts;
};
Resources& State() {
    static Resources r;
    return r;
}
}  // namespace

void UiResources::SetAtlas(std::shared_ptr<const SpriteAtlas> atlas) {
    State().atlas = std::move(atlas);
    ++State().version;
}

const std::shared_ptr<const SpriteAtlas>& UiResources::Atlas() { return State().atlas; }

const Sprite* UiResources::FindSprite(std::string_view name) {
    Resources& r = State();
    if (!r.atlas) {
        if (!r.reportedNoAtlas) {
            r.reportedNoAtlas = true;
            Log::Errorf("UI: sprite '{}' asked for before a sprite atlas was set; drawing plain quads", name);
        }
        return nullptr;
    }
    return r.atlas->Find(name);
}

std::uint32_t UiResources::AtlasVersion() { return State().version; }

FontSet& UiResources::Fonts() { return State().fonts; }

}  // namespace engine
