// engine/render/Material.h — a built-in shader plus named properties (floats, integers, colours,
// textures), with per-renderer copies.
//
// Properties the built-in shaders read (anything else is stored and ignored by drawing, so game
// code may keep its own values on a material):
//   "_Color"          colour  albedo multiplier, alpha used by transparent shaders   [white]
//   "_MainTex"        texture albedo texture, sampled with the mesh uvs             [white]
//   "_EmissionColor"  colour  added after lighting (glow)                           [black]
//   "_ZTest"          int     depth compare: 0 off/always, 1 never, 2 less, 3 equal,
//                             4 less-or-equal, 5 greater, 6 not-equal, 7 greater-or-equal,
//                             8 always                                              [4]
//   "_ZWrite"         int     1 writes depth, 0 does not           [1 opaque, 0 transparent]
//   "_Cull"           int     0 none, 1 front, 2 back                               [2]
//   "_DestroyAmount"  float   Cracks: how far the cracks have spread, 0..1           [0]
//   "_DestroyStage"   int     other shaders: cracks darken the surface at stages
//                             0..9 (-1 none), in the mesh's uvs                     [-1]
//
// Instance() copies a material so that one renderer can change its copy (a miner's colour)
// without touching the shared one. Copies that differ only in colours still batch together;
// a different shader, texture or depth/cull setting starts a new batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

class Texture;

enum class ShaderKind {
    LitFlat,      // opaque, key light + ambient + fog, per-face normals
    Unlit,        // opaque, colour and texture only, fogged
    Transparent,  // lit like LitFlat, alpha-blended, sorted back to front
    Sprite,       // unlit, textured, alpha-blended, sorted back to front (decals, overlays)
    Cracks,       // crack overlay in the mesh's uvs, growing with "_DestroyAmount"; blended
};

enum class PropertyType { Float, Int, Color, Texture };

// Stable 32-bit FNV-1a hash of a property name; usable at compile time.
constexpr std::uint32_t HashPropertyName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::LitFlat, std::string name = {});

    ShaderKind Shader() const { return shader_; }
    void SetShader(ShaderKind shader) { shader_ = shader; }
    bool IsTransparent() const {
        return shader_ == ShaderKind::Transparent || shader_ == ShaderKind::Sprite || shader_ == ShaderKind::Cracks;
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Setting a property of another type under the same name replaces it.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetColor(std::string_view name, glm::vec4 value);
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);

    // The fallback is returned when the property is missing or of another type.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    int GetInt(std::string_view name, int fallback = 0) const;
    glm::vec4 GetColor(std::string_view name, glm::vec4 fallback = glm::vec4(1.0f)) const;
    const std::shared_ptr<const Texture>& GetTexture(std::string_view name) const;

    bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
    bool HasProperty(std::string_view name, PropertyType type) const;
    void RemoveProperty(std::string_view name);
    std::size_t PropertyCount() const { return properties_.size(); }

    // "_Color" shorthands.
    glm::vec4 Color() const { return GetColor("_Color"); }
    void SetColor(glm::vec4 value) { SetColor("_Color", value); }
    const std::shared_ptr<const Texture>& MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<const Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

    // A separate copy with the same shader and properties, named "<name> (Instance)".
    std::shared_ptr<Material> Instance() const;

    // Bumped by every change; renderers may cache derived state on it.
    std::uint32_t Version() const { return version_; }

private:
    struct Property {
        std::string name;
        std::uint32_t hash = 0;
        PropertyType type = PropertyType::Float;
        glm::vec4 value{0.0f};  // float in x, int in x (exactly representable up to 2^24), colour in xyzw
        int intValue = 0;
        std::shared_ptr<const Texture> texture;
    };

    const Property* Find(std::string_view name) const;
    Property& FindOrAdd(std::string_view name, PropertyType type);

    ShaderKind shader_;
    std::string name_;
    std::vector<Property> properties_;
    std::uint32_t version_ = 1;
};

}  // namespace engine
