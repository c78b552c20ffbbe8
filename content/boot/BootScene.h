// content/boot/BootScene.h — the first scene: the boot, the sound registry, and the loading
// screen shown while the services start and the first playable scene loads.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class SceneBuild;
class Image;
class Text;
}  // namespace engine

namespace content {

void BuildInitScene(engine::SceneBuild& build);

// Follows the scene service's load progress on a bar; pulses its caption while it waits.
class LoadingScreen : public engine::Component {
public:
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Text> caption;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnProgress(float progress);
    float progress_ = 0.0f;
    float shown_ = 0.0f;
    float clock_ = 0.0f;
    engine::ListenerId listener_ = 0;
};

}  // namespace content
