// The framework's services in boot order. The data service reads the JSON service's client at
// its creation, and the audio services read the data container, so the order matters.
#include "engine/core/GameObject.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"
#include "framework/scenes/SceneManager.h"

namespace framework {

namespace {
template <class T>
Initializer::ServiceEntry service(std::string name, std::function<bool()> enabled = {}) {
    return {std::move(name), std::move(enabled), [](engine::GameObject& o) { o.AddComponent<T>(); }};
}
const OptionManagersSettings& options() { return AppCoreSettings::Instance().optionalManagers; }
}  // namespace

const std::vector<Initializer::ServiceEntry>& Initializer::Services() {
    static const std::vector<ServiceEntry> entries = {
        service<SceneManager>("SceneManager"),
    };
    (void)options;
    return entries;
}

}  // namespace framework
