// framework/boot/Initializer.h — the boot: creates the framework's services once per process,
// starts the loadable services of the settings asset, waits for all of them and then loads the
// first playable scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace framework {

class Initializer : public engine::Component {
public:
    // Set once the services exist; a later boot component removes itself.
    static bool IsInitialized() { return isInitialized; }
    // Forgets that the process booted (tests start several engines in one process).
    static void ResetProcessState() { isInitialized = false; }

    void Initialize();

    // One framework service: the object name, whether the settings switch it on, and how to add
    // its component. The table is the boot order (BootServices.cpp).
    struct ServiceEntry {
        std::string name;
        std::function<bool()> enabled;  // empty: always created
        std::function<void(engine::GameObject&)> add;
    };
    static const std::vector<ServiceEntry>& Services();

protected:
    void Awake() override;

private:
    engine::Routine LoadRoutine();
    static bool isInitialized;
};

// Marks its own object to survive scene changes, nothing else.
class PersistAcrossScenes : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace framework
