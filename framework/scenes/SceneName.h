// framework/scenes/SceneName.h — the game's scenes; a member's name is the engine scene's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace framework {

enum class SceneName : std::int32_t { InitScene = 0, Level = 1, VillageLevel = 2, VillageLevel2 = 3 };

std::string_view ToString(SceneName scene);
std::optional<SceneName> ParseSceneName(std::string_view name);  // exact, case-sensitive

enum class LoadSceneResult : std::int32_t { Success = 0, Failed = 1, Interrupted = 2 };
std::string_view ToString(LoadSceneResult result);

}  // namespace framework
