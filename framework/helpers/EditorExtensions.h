// framework/helpers/EditorExtensions.h — settings objects loaded by name, or made fresh.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace framework {

// The settings asset `resourcesPath` read into a T (from_json found by ADL), or a default T when
// there is no such asset (a damaged one is logged and also gives the default). `assetPath` is
// where tooling keeps the asset; loading does not use it. Throws std::runtime_error only when not
// even a default T can be made.
template <class T>
std::unique_ptr<T> LoadOrCreateSettingsObject(std::string_view assetPath, std::string_view resourcesPath) {
    (void)assetPath;
    try {
        return std::make_unique<T>(engine::Assets::LoadSettings<T>(resourcesPath));
    } catch (const std::exception& e) {
        std::string message = fmt::format("Resources object of type '{}' doesn't exist at path '{}'",
                                          engine::TypeNameOf(typeid(T)), resourcesPath);
        engine::Log::Errorf("{} ({})", message, e.what());
        throw std::runtime_error(message);
    }
}

}  // namespace framework
