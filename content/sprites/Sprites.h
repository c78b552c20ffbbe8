// content/sprites/Sprites.h — the game's procedural UI sprite atlas, drawn in code into one
// RGBA texture (premultiplied alpha) and addressed by name.
//
// Tintable shapes (white, colour them with the quad colour):
//   "white", "panel", "panel_outline", "button", "pill", "bar", "bar_fill" (9-slice borders set),
//   "circle", "circle_soft", "ring", "ring_soft", "glow", "shadow", "arrow", "plus", "check",
//   "close", "play", "gear", "sound_on", "sound_off", "music_on", "music_off", "haptics_on",
//   "haptics_off",
//   "checkbox", "checkbox_checked" (white box, green tick),
//   "confetti_rect", "confetti_circle", "confetti_triangle", "confetti_ribbon".
// Coloured icons (draw with a white tint): "coin", "key", "gem", "chest", "ad_badge", "hand",
//   "lock", "star", "pickaxe", "lightning", "dollar", "house", "shirt", "skull", "clock", "tnt",
//   "wing" (its root at the left), and one "skin_<name>" picture per shipped miner skin;
//   "skin_slot" and "skin_slot_selected", a skin button's card (9-sliced, coloured).
// Icons are square; "ad_badge" is 8:5; panels are small and meant to be 9-sliced.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace content {

struct UiAtlasOptions {
    int iconSize = 128;  // pixels per icon side; every other sprite scales with it
};

// Builds the atlas. Painting takes tens of milliseconds at the default size, so the pixels come
// from the asset cache when one is installed and holds them (content/cache/GeneratedAssets.h).
std::shared_ptr<engine::SpriteAtlas> CreateUiAtlas(const UiAtlasOptions& options = {});

// The game's atlas at the default size, made once per process and shared by every screen.
std::shared_ptr<const engine::SpriteAtlas> UiAtlas();

// Every sprite name CreateUiAtlas provides, in drawing order.
std::vector<std::string> UiSpriteNames();

}  // namespace content
