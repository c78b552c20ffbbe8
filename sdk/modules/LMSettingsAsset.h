// sdk/modules/LMSettingsAsset.h — one cached instance per SDK settings asset.
//
// A settings type T names its asset with `static constexpr const char* ResourcesPath` and reads
// itself with `from_json`. The first Get() loads assets/<ResourcesPath>.json (defaults when it is
// missing or damaged, with an error in the log for the latter); Set() replaces the cached
// instance (tests, the automation protocol), Set(nullptr) makes the next Get() load it again.
// Main thread only.
#pragma once

#include <memory>

#include "engine/core/Assets.h"

namespace sdk {

template <class T>
class LMSettingsAsset {
public:
    static T& Get() {
        auto& slot = Slot();
        if (!slot) slot = std::make_unique<T>(engine::Assets::LoadSettings<T>(T::ResourcesPath));
        return *slot;
    }
    static void Set(std::unique_ptr<T> settings) { Slot() = std::move(settings); }

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot;
        return slot;
    }
};

}  // namespace sdk
