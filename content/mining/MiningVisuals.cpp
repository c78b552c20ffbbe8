/*
 * Three components that make scene objects follow a state kept elsewhere: a material's damage
 * value, an emitter's activity, or a window's place on the screen. Each compares or recomputes in
 * LateUpdate and does nothing while a reference it needs is missing.
 */
#include "content/mining/MiningVisuals.h"

#include <algorithm>

#include "content/mining/MiningArt.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/core/Transform.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"

namespace content::mining {

// Truncation picks the stage: 0.5 gives 2.5 and so stage 2, while 1.0 gives 5 and is clamped to 4.
int CrackStages::StageFor(float destroyAmount) {
    // Hairlines after the first fifth of the health, shattered in the last fifth.
    return std::clamp(static_cast<int>(destroyAmount * static_cast<float>(kCrackStages)), 0, kCrackStages - 1);
}

void CrackStages::Awake() { renderer_ = gameObject()->GetComponent<engine::MeshRenderer>(); }

void CrackStages::LateUpdate() {
    engine::MeshRenderer* renderer = renderer_.Get();
    engine::Material* material = renderer ? renderer->SharedMaterial().get() : nullptr;
    if (!material) return;
    // The material changes only when the block writes to it: look only then.
    if (material == material_ && material->Version() == version_) return;
    material_ = material;
    const int stage = StageFor(material->GetFloat("_DestroyAmount"));
    // stage_ starts at -1, which StageFor never returns, so the first look sets a texture.
    if (stage != stage_) {
        stage_ = stage;
        material->SetMainTexture(GetCrackStageTexture(stage));
    }
    // Read after the texture is set, so this component's own write is not taken for a new change
    // next frame.
    version_ = material->Version();
}

void ShowWhileEmitting::LateUpdate() {
    const engine::ParticleEmitter* source = emitter.Get();
    engine::GameObject* shown = target.Get();
    if (!source || !shown) return;
    const bool emitting = source->IsEmitting();
    if (shown->ActiveSelf() != emitting) shown->SetActive(emitting);
}

void StageInWindow::Fit() {
    const engine::Camera* cam = camera.Get();
    const engine::RectTransform* hole = window.Get();
    // Written as a negated comparison so that NaN is refused along with zero and negatives, before
    // the division below.
    if (!cam || !hole || !(windowHeight > 0.0f)) return;
    const engine::Rect rect = hole->ScreenRect();
    const float x = rect.x + rect.width * 0.5f;
    const glm::vec3 top = cam->ScreenToWorldPoint({x, rect.Top(), distance});
    const glm::vec3 bottom = cam->ScreenToWorldPoint({x, rect.Bottom(), distance});
    const float height = glm::distance(top, bottom);
    if (!(height > 0.0f)) return;
    engine::Transform& t = transform();
    t.SetPosition((top + bottom) * 0.5f);
    // With windowHeight 1.39, a window 2.78 world units tall gives scale 2. The scale is local but
    // the height is in world units, so the parent must be unscaled.
    t.SetLocalScale(glm::vec3(height / windowHeight));
}

}  // namespace content::mining
