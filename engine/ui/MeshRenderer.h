// engine/ui/MeshRenderer.h — draws a mesh with a material at its object's Transform, and an
// optional soft contact-shadow disc under it.
//
// Materials: SharedMaterial() is the material the renderer was given, possibly shared with many
// others (drawing batches by material, so sharing is cheapest). GetMaterial() gives this
// renderer its own copy on first use and returns it from then on, so changing it (a miner's
// colour, a flash) touches no one else; SetSharedMaterial drops that copy. A copy made by
// Instantiate takes its own copy of an instance material too.
//
// Deliberately does not include engine/render/Mesh.h, so that game code can include this next to
// the physics headers.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Material;
class Mesh;

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    std::shared_ptr<const Mesh> mesh;

    const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy (made from the shared material on first call); nullptr when the
    // renderer has no material at all.
    Material* GetMaterial();
    bool HasInstanceMaterial() const { return instance_ != nullptr; }
    // What is drawn: the instance when there is one, else the shared material.
    const Material* DrawnMaterial() const { return instance_ ? instance_.get() : shared_.get(); }

    // A soft dark disc on the horizontal plane at the object's position plus `shadowOffset`.
    bool castShadowDisc = false;
    float shadowRadius = 0.5f;
    float shadowAlpha = 0.35f;
    glm::vec3 shadowOffset{0.0f, 0.02f, 0.0f};

    // Enabled renderers on active objects.
    static const std::vector<MeshRenderer*>& AllRenderers();

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> instance_;
    int slot_ = -1;  // index in the list of enabled renderers
};

}  // namespace engine
