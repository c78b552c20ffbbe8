// A fresh engine, key-value store, settings asset and haptics recorder for every framework test.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "framework/services/FrameworkPrefabs.h"
#include "framework/services/NetworkManager.h"
#include "platform/haptics/HapticsDevice.h"
#include "support/EngineFixture.h"

namespace frameworktest {

// Points the process-wide store, haptics device and settings at objects made for one test, and
// registers the framework's prefabs, before a test creates any service. Tests then add the
// services they need and inspect the store, the recorder or the settings directly. The destructor
// ends the engine first and then empties those slots.
class FrameworkTest : public testsupport::EngineTest {
protected:
    FrameworkTest() {
        engine::KeyValueStore::SetCurrent(&store);
        platform::HapticsDevice::SetCurrent(&haptics);
        auto owned = std::make_unique<framework::AppCoreSettings>();
        // SetInstance takes ownership, so this raw pointer is kept for tests to edit the settings;
        // it is valid until the instance is replaced.
        settings = owned.get();
        framework::AppCoreSettings::SetInstance(std::move(owned));
        framework::RegisterFrameworkPrefabs();
    }
    ~FrameworkTest() override {
        // Must come first: objects destroyed with the engine may still use the store, device and
        // settings.
        eng.reset();
        framework::NetworkManager::SetProbeFactory({});
        framework::AppCoreSettings::SetInstance(nullptr);
        platform::HapticsDevice::SetCurrent(nullptr);
        engine::KeyValueStore::SetCurrent(nullptr);
    }

    template <class T>
    T* CreateService(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<T>();
    }
    // The JSON and data services, in boot order.
    framework::DataManager* CreateDataServices() {
        CreateService<framework::JsonManager>("JsonManager");
        return CreateService<framework::DataManager>("DataManager");
    }

    engine::KeyValueStore store;  // memory only
    platform::RecordingHapticsDevice haptics{false};
    framework::AppCoreSettings* settings = nullptr;
};

}  // namespace frameworktest
