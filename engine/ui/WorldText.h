// engine/ui/WorldText.h — text and sprites placed in the 3D world (plate values, price badges,
// glowing rings), drawn by the render system among the transparent things of the 3D pass.
//
// Both lie on their object's local XY plane, read from the side the object's -Z faces (an
// unrotated one reads normally to a camera looking along +Z), sized in world units (times the
// object's scale). With `faceCamera` they turn to the main camera instead.
//
// Contents: WorldText, SpriteRenderer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/TextLayout.h"

namespace engine {

struct Sprite;

class WorldText final : public Component {
public:
    WorldText() { style.size = 0.5f; }
    explicit WorldText(std::string content) : WorldText() { text = std::move(content); }
    WorldText(const WorldText&) = default;

    std::string text;
    TextStyle style;         // size, outline and shadow in world units
    float wrapWidth = 0.0f;  // world units; 0 does not wrap
    bool faceCamera = false;

    static const std::vector<WorldText*>& AllTexts();
    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class SpriteRenderer final : public Component {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::string_view spriteName) : spriteName_(spriteName) {}
    SpriteRenderer(const SpriteRenderer&) = default;

    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};  // world units, centred on the object
    bool faceCamera = false;

    void SetSprite(std::string_view name);
    const Sprite* GetSprite() const;

    static const std::vector<SpriteRenderer*>& AllSprites();
    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string spriteName_;
    mutable const Sprite* sprite_ = nullptr;
    mutable std::uint32_t resolvedVersion_ = 0;
};

}  // namespace engine
