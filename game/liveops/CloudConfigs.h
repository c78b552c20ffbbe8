// game/liveops/CloudConfigs.h — brings up the cloud vendor's remote configuration (one boolean
// key, "use_original_textures") on its own persistent object "CloudConfigs".
//
// The start-up routine runs ensure-initialised -> set defaults -> fetch (cache expiration 0) ->
// activate, waiting for each call, checked once per frame. A call that fails is logged and the
// routine goes on; a call that has not answered after `callTimeoutSeconds` of real time is given
// up on (logged) so the boot never waits forever. `Initialized` is set at the end either way.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "platform/cloud/CloudRemoteConfig.h"

namespace game {

class CloudConfigs : public engine::Component {
public:
    static constexpr const char* UseOriginalTexturesKey = "use_original_textures";

    double callTimeoutSeconds = 10.0;
    bool Initialized = false;

    // The live instance, or nullptr.
    static CloudConfigs* Instance();

    void Initialize(std::function<void()> onComplete);
    bool GetUseOriginTextures() const;
    void DebugAllConfigs() const;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::Routine StartUpRoutine(std::function<void()> onComplete);
    // Waits for `call` (checked once per frame) or the timeout; false when it did not succeed.
    engine::Routine Await(platform::CloudCallPtr call, const char* what, bool& succeeded);

    bool _useOriginalTextures = false;
    bool started_ = false;
    static inline engine::Ref<CloudConfigs> instance_;
};

}  // namespace game
