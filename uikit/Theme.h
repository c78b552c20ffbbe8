// uikit/Theme.h — the game's one visual language: palette, type sizes, corner radii and outlines.
//
// Every screen (mining HUD, pages, popups, the village HUD, the SDK's consent card) takes its
// colours and measures from here, through the element builders of uikit/Widgets.h. A screen file
// that needs a colour not listed here adds it here, named by its role, not by its hue.
//
// Units: colours are straight-alpha RGBA in 0..1; sizes and radii are canvas units of the
// 1080×1920 reference (engine/ui/Canvas.h).
//
// Contents: palette (roles), type sizes, corner radii, outlines and depths, TextOutlineFor.
#pragma once

#include <glm/vec4.hpp>

namespace uikit::theme {

// ---- Palette -----------------------------------------------------------------------------------
// Text: white with a dark outline reads over any part of the 3D scene.
inline constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kTextMuted{0.80f, 0.78f, 0.88f, 1.0f};  // secondary lines on a card
inline constexpr glm::vec4 kInk{0.09f, 0.07f, 0.13f, 1.0f};        // outlines, dark glyphs, hubs
// Money, highlights and titles.
inline constexpr glm::vec4 kGold{1.0f, 0.82f, 0.22f, 1.0f};
// Wallet changes: a gain and a spend.
inline constexpr glm::vec4 kGain{0.45f, 1.0f, 0.42f, 1.0f};
inline constexpr glm::vec4 kLoss{1.0f, 0.42f, 0.36f, 1.0f};
// A tint that greys a white sprite: what the player does not have yet (a missing key).
inline constexpr glm::vec4 kUnlit{0.5f, 0.5f, 0.5f, 1.0f};
// Button faces and their darker lips (the edge under the face that gives it depth).
inline constexpr glm::vec4 kPrimary{0.27f, 0.76f, 0.34f, 1.0f};     // buy, claim, next: green
inline constexpr glm::vec4 kPrimaryLip{0.13f, 0.46f, 0.19f, 1.0f};
inline constexpr glm::vec4 kOffer{0.57f, 0.35f, 0.90f, 1.0f};       // paid for with an ad: purple
inline constexpr glm::vec4 kOfferLip{0.33f, 0.18f, 0.57f, 1.0f};
inline constexpr glm::vec4 kSecondary{0.36f, 0.33f, 0.46f, 1.0f};   // "No, thanks", close, minor
inline constexpr glm::vec4 kSecondaryLip{0.20f, 0.18f, 0.27f, 1.0f};
inline constexpr glm::vec4 kDisabled{0.52f, 0.52f, 0.56f, 1.0f};    // opaque grey: never see-through
inline constexpr glm::vec4 kDisabledLip{0.31f, 0.31f, 0.35f, 1.0f};
inline constexpr glm::vec4 kDanger{0.90f, 0.30f, 0.26f, 1.0f};      // warnings, the boss's strength
inline constexpr glm::vec4 kDangerLip{0.55f, 0.15f, 0.13f, 1.0f};
// Accents (reward wheel sectors, icons, badges).
inline constexpr glm::vec4 kAccentRed{0.90f, 0.28f, 0.25f, 1.0f};
inline constexpr glm::vec4 kAccentOrange{0.98f, 0.58f, 0.18f, 1.0f};
inline constexpr glm::vec4 kAccentGreen{0.30f, 0.78f, 0.32f, 1.0f};
inline constexpr glm::vec4 kAccentBlue{0.26f, 0.58f, 0.96f, 1.0f};
inline constexpr glm::vec4 kAccentBrown{0.70f, 0.50f, 0.30f, 1.0f};
// Surfaces.
inline constexpr glm::vec4 kCard{0.20f, 0.17f, 0.29f, 1.0f};         // modal panels: opaque
inline constexpr glm::vec4 kCardHeader{0.31f, 0.26f, 0.45f, 1.0f};   // the lighter band on top
inline constexpr glm::vec4 kCardRim{0.07f, 0.05f, 0.11f, 1.0f};      // the outline round a card
inline constexpr glm::vec4 kCardInset{0.13f, 0.11f, 0.19f, 1.0f};    // rows and wells inside a card
inline constexpr glm::vec4 kPill{0.11f, 0.09f, 0.17f, 0.82f};        // HUD pills over the scene
inline constexpr glm::vec4 kTrack{0.09f, 0.07f, 0.13f, 0.88f};       // progress bar tracks
inline constexpr glm::vec4 kBackdrop{0.02f, 0.02f, 0.05f, 0.74f};    // the dim behind a modal
inline constexpr glm::vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};           // invisible tap areas
inline constexpr glm::vec4 kHalo{1.0f, 0.85f, 0.30f, 0.60f};         // the glow behind a pointer's arrow
// Progress fills: a building's blocks laid (the blocks' cool blue) and a purchase paid (green).
inline constexpr glm::vec4 kFillBlocks{0.40f, 0.85f, 1.0f, 1.0f};
inline constexpr glm::vec4 kFillPaid{0.30f, 0.85f, 0.35f, 1.0f};
// Backdrops of screens drawn without the 3D scene (the loading screen).
inline constexpr glm::vec4 kNightSky{0.09f, 0.10f, 0.17f, 1.0f};
inline constexpr glm::vec4 kCaveShade{0.20f, 0.16f, 0.22f, 1.0f};
inline constexpr glm::vec4 kLampGlow{1.0f, 0.75f, 0.30f, 0.35f};

// ---- Type sizes --------------------------------------------------------------------------------
inline constexpr float kTypeHero = 110.0f;     // countdowns, the big multiplier
inline constexpr float kTypeTitle = 84.0f;     // page titles
inline constexpr float kTypeHeading = 64.0f;   // primary button captions, HUD level
inline constexpr float kTypeValue = 54.0f;     // counters (money, totals)
inline constexpr float kTypeBody = 46.0f;      // sentences on cards
inline constexpr float kTypeLabel = 38.0f;     // captions, secondary buttons
inline constexpr float kTypeSmall = 30.0f;     // badges, fine print

// ---- Corner radii ------------------------------------------------------------------------------
inline constexpr float kRadiusCard = 48.0f;
inline constexpr float kRadiusButton = 40.0f;
inline constexpr float kRadiusPill = 40.0f;
inline constexpr float kRadiusTrack = 18.0f;
inline constexpr float kRadiusBadge = 16.0f;

// ---- Outlines and depths -----------------------------------------------------------------------
inline constexpr float kCardRimWidth = 6.0f;   // the dark line round a card
inline constexpr float kButtonLipDepth = 10.0f;  // how far a button's lip shows under its face
inline constexpr float kTrackInset = 5.0f;     // between a bar's track and its fill

// The outline a text of this size needs to stay readable on gold, rock and sky alike.
constexpr float TextOutlineFor(float fontSize) {
    return fontSize >= 80.0f ? 5.0f : fontSize >= 52.0f ? 4.0f : fontSize >= 34.0f ? 3.0f : 2.0f;
}

}  // namespace uikit::theme
