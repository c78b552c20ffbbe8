/*
 * Maps scenes and load results to their names through tables indexed by enum value, and scene
 * names back by a linear search. The table order must follow the enum numbering.
 */
#include "framework/scenes/SceneName.h"

#include <array>

namespace framework {

namespace {
constexpr std::array<std::string_view, 4> kScenes = {"InitScene", "Level", "VillageLevel", "VillageLevel2"};
constexpr std::array<std::string_view, 3> kResults = {"Success", "Failed", "Interrupted"};
}  // namespace

std::string_view ToString(SceneName scene) {
    // A negative value turns into a huge index, so the one upper-bound test catches it too and
    // gives an empty view.
    auto i = static_cast<std::size_t>(scene);
    return i < kScenes.size() ? kScenes[i] : std::string_view{};
}

std::optional<SceneName> ParseSceneName(std::string_view name) {
    for (std::size_t i = 0; i < kScenes.size(); ++i)
        if (kScenes[i] == name) return static_cast<SceneName>(i);
    return std::nullopt;
}

std::string_view ToString(LoadSceneResult result) {
    auto i = static_cast<std::size_t>(result);
    return i < kResults.size() ? kResults[i] : std::string_view{};
}

}  // namespace framework
