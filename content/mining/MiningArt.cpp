/*
 * Builds the looks of the mining scene's blocks: one baked mesh per tier with flecks scattered
 * over it, ten break-up pieces, the crack shell and its stage textures. Block looks go from a
 * tier's colours through seeded scatter into a Model that is baked to one vertex-coloured mesh.
 * Results live in function-local statics, so the first caller pays for the build and later callers
 * get the same objects. The random sequences use fixed seeds and are read in order, so an extra
 * draw in the middle changes what follows it.
 */
#include "content/mining/MiningArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "content/meshes/Meshes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ParticleEmitter.h"

namespace content::mining {

namespace {

glm::vec4 Shade(glm::vec4 c, float f) { return glm::vec4(glm::vec3(c) * f, c.a); }

struct TierLook {
    glm::vec4 base;
    glm::vec4 fleck;
    int flecks;
    bool spikes;  // crystals stick out as cones
};

TierLook LookOf(BlockTier tier) {
    switch (tier) {
        case BlockTier::Dirt: return {{0.52f, 0.34f, 0.20f, 1}, {0.66f, 0.48f, 0.30f, 1}, 10, false};
        case BlockTier::Stone: return {{0.53f, 0.54f, 0.57f, 1}, {0.40f, 0.41f, 0.44f, 1}, 10, false};
        case BlockTier::Coal: return {{0.24f, 0.24f, 0.26f, 1}, {0.05f, 0.05f, 0.06f, 1}, 18, false};
        case BlockTier::Iron: return {{0.50f, 0.33f, 0.26f, 1}, {0.80f, 0.42f, 0.20f, 1}, 14, false};
        case BlockTier::Gold: return {{0.80f, 0.63f, 0.24f, 1}, {1.00f, 0.88f, 0.30f, 1}, 14, false};
        case BlockTier::Crystal: return {{0.33f, 0.80f, 0.88f, 1}, {0.80f, 0.98f, 1.00f, 1}, 8, true};
    }
    // A value outside the enum gets a plain white block without flecks.
    return {{1, 1, 1, 1}, {1, 1, 1, 1}, 0, false};
}

// A point on one of the five visible faces (not the bottom), pushed slightly outward.
glm::vec3 SurfacePoint(Scatter& rng, glm::vec3& normal) {
    const glm::vec3 h = kBlockSize * 0.5f;
    // Next() stays below 1, so face is 0 to 4; a draw of 0.85 gives 4, which lands in default as
    // the top.
    const int face = static_cast<int>(rng.Next() * 5.0f);
    // Stopping at 0.8 of the half extent keeps decoration off the bevelled edges.
    const float u = rng.Range(-0.8f, 0.8f), v = rng.Range(-0.8f, 0.8f);
    switch (face) {
        case 0: normal = {0, 0, -1}; return {u * h.x, v * h.y, -h.z};
        case 1: normal = {0, 0, 1}; return {u * h.x, v * h.y, h.z};
        case 2: normal = {-1, 0, 0}; return {-h.x, v * h.y, u * h.z};
        case 3: normal = {1, 0, 0}; return {h.x, v * h.y, u * h.z};
        default: normal = {0, 1, 0}; return {u * h.x, h.y, v * h.z};
    }
}

BlockArt BuildBlockArt(BlockTier tier) {
    const TierLook look = LookOf(tier);
    // The tier is part of the seed, so tiers get different patterns while each one looks the same
    // on every run.
    Scatter rng(static_cast<std::uint32_t>(tier) + 11u);
    static const auto fleckMesh = Share(CreateRoundedBox(glm::vec3(1.0f), 0.2f));
    static const auto spikeMesh = Share(CreateCone(0.5f, 1.0f, 6));

    Model model;
    model.Add("Block", Share(CreateRoundedBox(kBlockSize, 0.12f)), look.base);
    for (int i = 0; i < look.flecks; ++i) {
        glm::vec3 n;
        const glm::vec3 p = SurfacePoint(rng, n);
        const float s = rng.Range(0.12f, 0.26f);
        const glm::vec4 c = Shade(look.fleck, rng.Range(0.85f, 1.1f));
        // Spikes grow from the top face alone, where the normal's y is 1. Crystal flecks that land
        // on the sides stay flat boxes.
        if (look.spikes && n.y > 0.5f) {
            model.Add("Spike", spikeMesh, c, PartTransform(p + glm::vec3(0, s, 0), {rng.Range(-20, 20), 0, rng.Range(-20, 20)}, glm::vec3(s, s * 3.0f, s)));
        } else {
            model.Add("Fleck", fleckMesh, c, PartTransform(p, {rng.Range(0, 45), rng.Range(0, 45), 0}, glm::vec3(s, s * 0.7f, s)));
        }
    }

    BlockArt art;
    art.whole = Share(BakeModel(model));
    // Colours are baked into the vertices, so one material serves the whole block and its pieces.
    art.material = VertexLitMaterial(std::string("Block_") + std::string(BlockTierName(tier)));
    if (tier == BlockTier::Crystal) art.material->SetColor("_EmissionColor", glm::vec4(0.05f, 0.18f, 0.22f, 1.0f));

    // Eight octant chunks and two splinters.
    const glm::vec3 q = kBlockSize * 0.25f;
    for (int i = 0; i < kBlockPieces; ++i) {
        glm::vec3 offset, size;
        if (i < 8) {
            // The low three bits of i choose the sides. For i = 5 (binary 101) the centre is +x,
            // -y, +z, which is (0.5, -0.25, 0.5) in a 2 by 1 by 2 block.
            offset = {(i & 1) ? q.x : -q.x, (i & 2) ? q.y : -q.y, (i & 4) ? q.z : -q.z};
            // One factor shrinks the three axes together, so a chunk keeps the block's proportions
            // and leaves a gap to its neighbours.
            size = kBlockSize * 0.5f * rng.Range(0.82f, 0.98f);
        } else {
            offset = {rng.Range(-0.5f, 0.5f), rng.Range(-0.2f, 0.2f), rng.Range(-0.5f, 0.5f)};
            size = glm::vec3(rng.Range(0.25f, 0.4f));
        }
        Model chunk;
        chunk.Add("Chunk", Share(CreateRoundedBox(size, std::min({size.x, size.y, size.z}) * 0.2f)),
                  Shade(i < 8 ? look.base : look.fleck, rng.Range(0.85f, 1.05f)));
        art.pieces[static_cast<std::size_t>(i)] = Share(BakeModel(chunk));
        art.pieceOffsets[static_cast<std::size_t>(i)] = offset;
    }
    return art;
}

// Soft dark strokes on a transparent texture (premultiplied alpha).
void StrokeSegment(std::vector<std::uint8_t>& px, int size, glm::vec2 a, glm::vec2 b, float width) {
    const glm::vec2 lo = glm::min(a, b) - glm::vec2(width + 1.0f), hi = glm::max(a, b) + glm::vec2(width + 1.0f);
    const int x0 = std::max(0, static_cast<int>(lo.x)), x1 = std::min(size - 1, static_cast<int>(hi.x));
    const int y0 = std::max(0, static_cast<int>(lo.y)), y1 = std::min(size - 1, static_cast<int>(hi.y));
    const glm::vec2 ab = b - a;
    // The floor avoids dividing by zero when a and b coincide; the stroke then becomes a dot at a.
    const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
            const float d = glm::length(p - (a + ab * t));
            // Coverage fades over one pixel at the rim. A 2 pixel wide stroke is solid up to 0.5
            // from its centre line and gone at 1.5.
            const float cover = std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f);
            std::uint8_t& alpha = px[static_cast<std::size_t>((y * size + x) * 4 + 3)];
            // Taking the maximum instead of adding keeps joints and crossings from turning darker
            // than the strokes themselves, and the byte cannot overflow.
            alpha = std::max(alpha, static_cast<std::uint8_t>(cover * 255.0f));
        }
    }
}

std::vector<std::shared_ptr<const engine::Texture>> BuildCrackTextures() {
    constexpr int kSize = 128;
    std::vector<std::shared_ptr<const engine::Texture>> stages;
    // This buffer is never cleared between stages, so a later texture contains the earlier cracks
    // and damage seems to grow instead of jumping. By count of main cracks the stages hold 0, 2,
    // 5, 9 and 15.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize * kSize * 4), 0);
    stages.push_back(std::make_shared<const engine::Texture>(kSize, kSize, px));
    Scatter rng(97u);
    const int cracksPerStage[kCrackStages] = {0, 2, 3, 4, 6};
    for (int stage = 1; stage < kCrackStages; ++stage) {
        // Each stage adds cracks to the last one, wider and branching more.
        for (int c = 0; c < cracksPerStage[stage]; ++c) {
            glm::vec2 p(rng.Range(16, 112), rng.Range(16, 112));
            float angle = rng.Range(0.0f, 6.2831f);
            const int steps = 4 + stage;
            for (int s = 0; s < steps; ++s) {
                // The turn is added to the running angle, so a crack wanders from its last
                // direction instead of zigzagging around a fixed one. It may run off the texture,
                // where StrokeSegment clips it.
                angle += rng.Range(-0.7f, 0.7f);
                const glm::vec2 q = p + glm::vec2(std::cos(angle), std::sin(angle)) * rng.Range(8.0f, 16.0f);
                // Cracks taper along their length. Stage 1 goes from 1.7 down to 1.1 pixels over 5
                // steps, stage 4 from 3.2 to 2.15 over 8.
                StrokeSegment(px, kSize, p, q, 1.2f + 0.5f * static_cast<float>(stage) - 0.15f * static_cast<float>(s));
                if (rng.Next() < 0.3f) {
                    const float branch = angle + rng.Range(0.8f, 1.4f) * (rng.Next() < 0.5f ? -1.0f : 1.0f);
                    StrokeSegment(px, kSize, q, q + glm::vec2(std::cos(branch), std::sin(branch)) * rng.Range(6, 12), 1.0f);
                }
                p = q;
            }
        }
        // Premultiplied black: colour channels stay 0, only the alpha carries the strokes.
        stages.push_back(std::make_shared<const engine::Texture>(kSize, kSize, px, engine::TextureFilter::Linear,
                                                                 engine::TextureWrap::Clamp, true));
    }
    return stages;
}

}  // namespace

// The tier must be one of the six enum values, because it indexes the table directly.
std::string_view BlockTierName(BlockTier tier) {
    static constexpr std::string_view kNames[kBlockTierCount] = {"Dirt", "Stone", "Coal", "Iron", "Gold", "Crystal"};
    return kNames[static_cast<int>(tier)];
}

glm::vec4 BlockTierColor(BlockTier tier) { return LookOf(tier).base; }

float BlockTierMultiplier(BlockTier tier) {
    static constexpr float kMultipliers[kBlockTierCount] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f};
    return kMultipliers[static_cast<int>(tier)];
}

// Levels outside 1 to 10 take the nearest end: 0 gives the first colour, 14 the last.
glm::vec4 MinerTierColor(int level) {
    static constexpr glm::vec4 kColors[kMinerLevels] = {
        {0.62f, 0.42f, 0.22f, 1}, {0.56f, 0.57f, 0.60f, 1}, {0.86f, 0.50f, 0.26f, 1}, {0.64f, 0.66f, 0.70f, 1},
        {0.86f, 0.88f, 0.93f, 1}, {1.00f, 0.80f, 0.20f, 1}, {0.20f, 0.82f, 0.45f, 1}, {0.88f, 0.16f, 0.26f, 1},
        {0.22f, 0.42f, 0.95f, 1}, {0.74f, 0.96f, 1.00f, 1},
    };
    return kColors[std::clamp(level, 1, kMinerLevels) - 1];
}

std::string_view MinerTierName(int level) {
    static constexpr std::string_view kNames[kMinerLevels] = {"Wood", "Stone", "Copper", "Iron", "Silver",
                                                              "Gold", "Emerald", "Ruby", "Sapphire", "Diamond"};
    return kNames[std::clamp(level, 1, kMinerLevels) - 1];
}

// The first call builds the six tiers together, and threads arriving meanwhile wait for it. The
// returned reference stays valid for the life of the process.
const BlockArt& GetBlockArt(BlockTier tier) {
    static std::once_flag once;
    static std::array<BlockArt, kBlockTierCount> arts;
    std::call_once(once, [] {
        for (int i = 0; i < kBlockTierCount; ++i) arts[static_cast<std::size_t>(i)] = BuildBlockArt(static_cast<BlockTier>(i));
    });
    return arts[static_cast<std::size_t>(std::clamp(static_cast<int>(tier), 0, kBlockTierCount - 1))];
}

const std::shared_ptr<const engine::Mesh>& GetCrackShellMesh() {
    // The extra 0.03 is split over both sides, so the shell stands 0.015 off each block face and
    // does not flicker against it.
    static const auto mesh = Share(CreateBox(kBlockSize + glm::vec3(0.03f)));
    return mesh;
}

const std::shared_ptr<const engine::Texture>& GetCrackStageTexture(int stage) {
    static const std::vector<std::shared_ptr<const engine::Texture>> textures = BuildCrackTextures();
    return textures[static_cast<std::size_t>(std::clamp(stage, 0, kCrackStages - 1))];
}

// Each call hands out the same mutable material, so a write through the pointer is seen by whoever
// else holds it. It starts invisible, with zero tint alpha and the blank stage 0 texture.
std::shared_ptr<engine::Material> GetCrackMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>(engine::ShaderKind::Sprite, "Cracks");
        m->SetMainTexture(GetCrackStageTexture(0));
        m->SetColor(glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));
        m->SetFloat("_DestroyAmount", 0.0f);
        return m;
    }();
    return material;
}

// One tier is enough to build them all. The crack material asks for the stage 0 texture, which in
// turn draws the complete set of stages.
void BakeBlockArt() {
    GetBlockArt(BlockTier::Dirt);
    GetCrackShellMesh();
    GetCrackMaterial();
}

// Makes a new material on each call. To let objects share one, keep the pointer, as BlockArt does.
std::shared_ptr<engine::Material> VertexLitMaterial(std::string_view name) {
    return std::make_shared<engine::Material>(engine::ShaderKind::LitFlat, std::string(name));
}

std::shared_ptr<engine::Material> EmissiveMaterial(std::string_view name, glm::vec4 color, glm::vec3 emission) {
    auto m = std::make_shared<engine::Material>(engine::ShaderKind::LitFlat, std::string(name));
    m->SetColor(color);
    m->SetColor("_EmissionColor", glm::vec4(emission, 1.0f));
    return m;
}

std::shared_ptr<engine::Material> TransparentMaterial(std::string_view name, glm::vec4 color) {
    auto m = std::make_shared<engine::Material>(engine::ShaderKind::Transparent, std::string(name));
    m->SetColor(color);
    return m;
}

engine::ParticleEmitter* AddEffect(engine::GameObject& parent, const char* name, glm::vec3 position,
                                   const engine::ParticleSettings& settings) {
    engine::GameObject* object = engine::GameObject::Create(name, &parent);
    object->transform().SetLocalPosition(position);
    return object->AddComponent<engine::ParticleEmitter>(settings);
}

}  // namespace content::mining
