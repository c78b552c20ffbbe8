/*
 * Holds the one table of miner skins and hands out a read-only view of it, so that the code
 * reading it sees the same rows in the same order.
 */
#include "content/mining/SkinLooks.h"

namespace content::mining {

std::span<const SkinLook> SkinLooks() {
    // Static storage outlives the call, so the returned span stays valid; a plain local array
    // would leave it dangling. The span takes its length, nine here, from the array, so adding a
    // row needs no count changed.
    static constexpr SkinLook kSkins[] = {
        {.name = "SkinOveralls", .legendary = false, .color = {0.25f, 0.45f, 0.85f, 1}, .emission = {0, 0, 0}, .ads = 0},
        {.name = "SkinForest", .legendary = false, .color = {0.25f, 0.62f, 0.30f, 1}, .emission = {0, 0, 0}, .ads = 1},
        {.name = "SkinCrimson", .legendary = false, .color = {0.80f, 0.20f, 0.22f, 1}, .emission = {0, 0, 0}, .ads = 1},
        {.name = "SkinSunny", .legendary = false, .color = {0.98f, 0.78f, 0.20f, 1}, .emission = {0, 0, 0}, .ads = 2},
        {.name = "SkinBubblegum", .legendary = false, .color = {0.96f, 0.48f, 0.72f, 1}, .emission = {0, 0, 0}, .ads = 2},
        {.name = "SkinLava", .legendary = true, .color = {0.95f, 0.38f, 0.10f, 1}, .emission = {0.45f, 0.12f, 0.0f}, .ads = 3},
        {.name = "SkinFrost", .legendary = true, .color = {0.70f, 0.92f, 1.00f, 1}, .emission = {0.10f, 0.25f, 0.35f}, .ads = 3},
        {.name = "SkinRoyal", .legendary = true, .color = {0.55f, 0.25f, 0.85f, 1}, .emission = {0.18f, 0.05f, 0.30f}, .ads = 4},
        {.name = "SkinShadow", .legendary = true, .color = {0.16f, 0.16f, 0.20f, 1}, .emission = {0.05f, 0.22f, 0.12f}, .ads = 5},
    };
    return kSkins;
}

}  // namespace content::mining
