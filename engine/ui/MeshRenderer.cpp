/*
 * Keeps one list of the enabled mesh renderers and manages each renderer's material, shared or its
 * own. Enabling appends the renderer and records its index, which lets disabling remove it without
 * a search. An own material is made on demand and is what gets drawn until a new shared one is
 * set.
 */
#include "engine/ui/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {
// Unordered: a renderer leaves by swapping the last one into its slot.
std::vector<MeshRenderer*>& Renderers() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> m, std::shared_ptr<Material> material)
    : mesh(std::move(m)), shared_(std::move(material)) {}

// slot_ is left out and stays -1, so the copy is not taken for a list member before its own
// OnEnable.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), mesh(other.mesh), castShadowDisc(other.castShadowDisc), shadowRadius(other.shadowRadius),
      shadowAlpha(other.shadowAlpha), shadowOffset(other.shadowOffset), shared_(other.shared_),
      instance_(other.instance_ ? std::make_shared<Material>(*other.instance_) : nullptr) {}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    instance_.reset();
}

Material* MeshRenderer::GetMaterial() {
    if (!instance_ && shared_) instance_ = shared_->Instance();
    return instance_.get();
}

const std::vector<MeshRenderer*>& MeshRenderer::AllRenderers() { return Renderers(); }

void MeshRenderer::OnEnable() {
    if (slot_ >= 0) return;
    slot_ = static_cast<int>(Renderers().size());
    Renderers().push_back(this);
}

void MeshRenderer::OnDisable() {
    if (slot_ < 0) return;
    auto& list = Renderers();
    MeshRenderer* last = list.back();
    list[static_cast<std::size_t>(slot_)] = last;
    // With A, B, C listed, disabling A moves C to index 0, and C must learn its new index.
    last->slot_ = slot_;
    list.pop_back();
    // Has to come last: when this renderer is itself the last entry, the line above has just
    // written its slot_.
    slot_ = -1;
}

void MeshRenderer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["mesh"] = mesh ? mesh->Name() : std::string();
    const Material* m = DrawnMaterial();
    out["material"] = m ? m->Name() : std::string();
    if (m) {
        const glm::vec4 c = m->Color();
        out["color"] = nlohmann::json::array({c.r, c.g, c.b, c.a});
    }
    out["instanceMaterial"] = HasInstanceMaterial();
    out["castShadowDisc"] = castShadowDisc;
}

}  // namespace engine
