// content/mining/MiningArt.h — the mining scene's look: palette, shared meshes and materials.
//
// Contents
//   BlockTier, kBlockTierCount, BlockTierName, BlockTierColor   the depth materials of the stack
//   MinerTierColor, MinerTierName                               the miners' material ramp
//   BlockArt                     shared meshes and materials of one block tier
//   GetBlockArt, GetCrackMaterial, GetCrackStageTexture        block looks (built once, shared)
//   VertexLitMaterial, EmissiveMaterial, TransparentMaterial    material makers
//   Share, Scatter               a mesh made shareable; the decoration's own seeded generator
//   AddEffect                    a particle emitter on a new child object
//
// Everything here is made on first use and shared by every scene and engine of the process:
// renderers that share one mesh and one material draw as one batch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class ParticleEmitter;
struct ParticleSettings;
}  // namespace engine

namespace content::mining {

// Materials by depth, shallow to deep.
enum class BlockTier { Dirt = 0, Stone, Coal, Iron, Gold, Crystal };
inline constexpr int kBlockTierCount = 6;
std::string_view BlockTierName(BlockTier tier);
glm::vec4 BlockTierColor(BlockTier tier);
// Money per block of a tier before the level's own rise (dirt 1 … crystal 6).
float BlockTierMultiplier(BlockTier tier);

// The miners' ramp by level 1..10: wood, stone, copper, iron, silver, gold, emerald, ruby,
// sapphire, diamond.
inline constexpr int kMinerLevels = 10;
glm::vec4 MinerTierColor(int level);
std::string_view MinerTierName(int level);

// Block size (full extents).
inline constexpr glm::vec3 kBlockSize{2.0f, 1.0f, 2.0f};
// Pieces a block bursts into.
inline constexpr int kBlockPieces = 10;

struct BlockArt {
    std::shared_ptr<const engine::Mesh> whole;   // bevelled block with the tier's flecks
    std::shared_ptr<engine::Material> material;  // vertex-coloured
    std::array<std::shared_ptr<const engine::Mesh>, kBlockPieces> pieces;  // centred chunks
    std::array<glm::vec3, kBlockPieces> pieceOffsets{};                    // chunk centres in the block
};
const BlockArt& GetBlockArt(BlockTier tier);

// The crack overlay: a shell just outside the block, alpha-blended; its stage textures darken
// from stage 1 (a few hairlines) to stage 4 (shattered). Stage 0 draws nothing.
inline constexpr int kCrackStages = 5;
const std::shared_ptr<const engine::Mesh>& GetCrackShellMesh();
std::shared_ptr<engine::Material> GetCrackMaterial();
const std::shared_ptr<const engine::Texture>& GetCrackStageTexture(int stage);
// Makes the block looks and the cracks now instead of at the first level's build (see
// BakeEveryCave).
void BakeBlockArt();

// LitFlat with a white tint, for vertex-coloured meshes.
std::shared_ptr<engine::Material> VertexLitMaterial(std::string_view name);
// LitFlat tinted `color`, glowing with `emission`.
std::shared_ptr<engine::Material> EmissiveMaterial(std::string_view name, glm::vec4 color, glm::vec3 emission);
std::shared_ptr<engine::Material> TransparentMaterial(std::string_view name, glm::vec4 color);

// A child `name` of `parent` at local `position` emitting with `settings`.
engine::ParticleEmitter* AddEffect(engine::GameObject& parent, const char* name, glm::vec3 position,
                                   const engine::ParticleSettings& settings);

inline std::shared_ptr<const engine::Mesh> Share(engine::Mesh mesh) {
    return std::make_shared<const engine::Mesh>(std::move(mesh));
}

// Places decoration deterministically: not the game's generator, so the look of a block or a
// wall never depends on what the game drew before it was built.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    float Next() {  // [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xFFFFFFu) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t state_;
};

}  // namespace content::mining
