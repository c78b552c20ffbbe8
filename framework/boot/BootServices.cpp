// The framework's services in boot order. The data service reads the JSON service's client at
// its creation, and the audio services read the data container, so the order matters.
#include "engine/core/GameObject.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/haptics/TapticManager.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "framework/scenes/SceneManager.h"
#include "framework/services/InputController.h"
#include "framework/services/MonoHelpers.h"
#include "framework/services/NetworkManager.h"
#include "framework/services/TimeManager.h"

namespace framework {

namespace {
// Builds a table entry without creating anything: the component type is fixed in the lambda at
// compile time, and AddComponent runs only when the boot calls `add` on the object it made.
// Leaving out `enabled` stores an empty function.
template <class T>
Initializer::ServiceEntry service(std::string name, std::function<bool()> enabled = {}) {
    return {std::move(name), std::move(enabled), [](engine::GameObject& o) { o.AddComponent<T>(); }};
}
// Asks for the settings on each call, so a copy put in place by SetInstance before the boot is the
// one consulted.
const OptionManagersSettings& options() { return AppCoreSettings::Instance().optionalManagers; }
}  // namespace

const std::vector<Initializer::ServiceEntry>& Initializer::Services() {
    // The table is built once, but the switches are stored as functions and evaluated while the
    // boot walks the list. With the default options, ten of the eleven entries are created:
    // NetworkManager is off.
    static const std::vector<ServiceEntry> entries = {
        service<TimeManager>("TimeManager"),
        service<JsonManager>("JsonManager"),
        service<DataManager>("DataManager"),
        service<SceneManager>("SceneManager"),
        service<AudioGroupManager>("AudioGroupManager"),
        service<AudioSettingsManager>("AudioSettingsManager"),
        service<AudioStreamManager>("AudioStreamManager"),
        service<InputController>("InputController", [] { return options().inputManagerEnabled; }),
        service<MonoHelpers>("MonoHelpers", [] { return options().monoHelpersEnabled; }),
        service<NetworkManager>("NetworkManager", [] { return options().networkManagerEnabled; }),
        service<TapticManager>("TapticManager", [] { return options().tapticEnabled; }),
    };
    return entries;
}

}  // namespace framework
