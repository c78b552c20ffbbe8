// framework/haptics/TapticManager.h — haptic feedback on request.
//
// Contents
//   TapticType           the kinds of feedback game code asks for
//   TapticClient         exchangeable adapter from a TapticType to the device plug-in; lives on a
//                        prefab named in the settings asset (optionalManagers.tapticClient)
//   PatternTapticClient  the one client: a pattern of platform::HapticsDevice per type
//   TapticManager        the service on the object "TapticManager"; checks the player's switch and
//                        the settings flag, then hands the request to the client
//   TapticButton         plays a haptic when its screen element is clicked
//
// Game code calls TapticManager::Call(type) and never checks that the service exists: while
// none is registered (the settings flag is off) requests are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/helpers/EnumExtensions.h"
#include "platform/haptics/HapticsDevice.h"

namespace framework {

enum class TapticType : std::int32_t {
    ImpactLight = 0,
    ImpactMedium = 1,
    ImpactHeavy = 2,
    NotificationSuccess = 3,
    NotificationWarning = 4,
    NotificationError = 5,
    Selection = 6,
    Soft = 7,
};
inline constexpr std::string_view kTapticTypeNames[] = {
    "ImpactLight", "ImpactMedium", "ImpactHeavy", "NotificationSuccess", "NotificationWarning", "NotificationError", "Selection", "Soft",
};
template <>
struct EnumTraits<TapticType> : SequentialEnumTraits<TapticType, kTapticTypeNames> {};

enum class RuntimePlatform : std::int32_t { Android, IPhonePlayer };

class TapticClient : public engine::Component {
public:
    // The platforms the client supports; nothing at run time consults it.
    virtual std::vector<RuntimePlatform> AvailablePlatforms() const = 0;
    virtual void Call(TapticType tapticType) = 0;
};

class PatternTapticClient : public TapticClient {
public:
    std::vector<RuntimePlatform> AvailablePlatforms() const override {
        return {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer};
    }
    // Plays PatternFor(type) on platform::HapticsDevice::Current().
    void Call(TapticType tapticType) override;

    // Selection plays the medium impact; a value outside the enumeration plays none.
    static platform::HapticPattern PatternFor(TapticType tapticType);
    static platform::HapticOptions Options();
};

class TapticManager : public engine::Component {
public:
    static TapticManager* Instance() { return instance_.Get(); }
    static void SetInstance(TapticManager* manager) { instance_ = manager; }

    // The game's entry point: the live service's Play, or nothing while there is none.
    static void Call(TapticType tapticType) {
        if (TapticManager* manager = instance_.Get()) manager->Play(tapticType);
    }

    // Plays when the player's switch and the settings flag are on and a client is present.
    void Play(TapticType tapticType);

    // The player's switch, persisted (the data container's TapticEnabled; on when never set).
    bool TapticEnabled() const;
    // Writes the switch and raises OnTapticEnabled, also when the value does not change.
    void SetTapticEnabled(bool value);

    // Reads the client named in the settings asset.
    void Init();
    TapticClient* Client() const { return _tapticClient.Get(); }

    engine::Event<bool> OnTapticEnabled;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::Ref<TapticClient> _tapticClient;
    static engine::Ref<TapticManager> instance_;
};

class TapticButton : public engine::Component {
public:
    TapticType tapticType = TapticType::Selection;
    void OnPointerClick(engine::PointerEventData& e) override;
    // What a click does.
    void PlayHaptic() const { TapticManager::Call(tapticType); }
};

}  // namespace framework
