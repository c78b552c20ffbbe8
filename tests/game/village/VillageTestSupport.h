// The shipped game run headless and driven into the village through the mining HUD's button, as a
// QA script would: the stick command walks the character, find reads the buildings, piles and
// purchase points.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "content/village/VillageArt.h"
#include "content/village/VillageScene.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace villagetest {

// The village's own layout, so the tests walk where the scene put things.
inline const content::VillagePlan& Plan(std::string_view name) {
    for (const content::VillagePlan& plan : content::VillagePlans())
        if (plan.name == name) return plan;
    ADD_FAILURE() << "no site " << name;
    return content::VillagePlans().front();
}
inline int TotalBlocks(std::string_view name) { return static_cast<int>(content::village::ShapeFor(name).blocks.size()); }
// A spot in the building's zone on the road's side of it, clear of its walls and its pile.
inline glm::vec3 BesideSite(std::string_view name) {
    const content::VillagePlan& plan = Plan(name);
    const float half = content::village::ShapeFor(name).footprint.x * 0.5f;
    return plan.site + glm::vec3((plan.site.x < 0.0f ? 1.0f : -1.0f) * (half + 0.5f), 0.0f, -0.6f);
}

class VillageGame {
public:
    explicit VillageGame(const std::filesystem::path& dataDir, std::uint64_t seed = 7) : game(dataDir, seed) {}

    nlohmann::json Send(const nlohmann::json& c) { return game.Send(c); }
    int Int(const char* key) { return game.Int(key); }
    std::string Scene() { return Send({{"cmd", "scene"}})["scene"].get<std::string>(); }
    void Frames(int n) { game.Frames(n); }
    void Seconds(double s) { game.Seconds(s); }

    // The first component of `type` on the object at `path` (null when there is none).
    nlohmann::json Component(const std::string& path, const std::string& type) {
        nlohmann::json r = Send({{"cmd", "find"}, {"path", path}});
        if (!r["ok"]) return nullptr;
        for (const auto& c : r["object"]["components"])
            if (c["type"].get<std::string>().find(type) != std::string::npos) return c;
        return nullptr;
    }
    bool Active(const std::string& path) { return game.Active(path); }
    glm::vec3 Position(const std::string& path) {
        nlohmann::json r = Send({{"cmd", "find"}, {"path", path}});
        if (!r["ok"]) return glm::vec3(NAN);
        const auto& p = r["object"]["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    glm::vec3 Player() { return Position("Player"); }

    // Boots into the mining level with these saved values (a start, the values, a restart).
    [[nodiscard]] bool StartWith(const nlohmann::json& prefs) {
        if (!game.StartLevel()) return false;
        for (const auto& [key, value] : prefs.items()) Send({{"cmd", "prefs.set"}, {"key", key}, {"value", value}});
        Frames(2);
        return true;
    }
    [[nodiscard]] bool Start() { return game.StartLevel(); }

    // Taps the mining HUD's village button and waits for the village's first frames.
    [[nodiscard]] bool EnterVillage() {
        if (!game.Within(3, [&] { return Active("UI/HUD/VillageButton"); })) {
            ADD_FAILURE() << "no village button on the mining HUD";
            return false;
        }
        Seconds(1);  // the HUD fades in before it takes taps
        if (nlohmann::json tap = Send({{"cmd", "tap"}, {"path", "UI/HUD/VillageButton"}}); !tap["ok"]) {
            ADD_FAILURE() << tap.dump();
            return false;
        }
        const bool there = game.Within(10, [&] { return Scene() == "VillageLevel" && Active("Player"); });
        if (!there) ADD_FAILURE() << "still in '" << Scene() << "'";
        Frames(3);
        return there;
    }

    // Steers the stick towards `target` on the ground until within `tolerance` (or `seconds`
    // pass); true when it arrived. Slows down near the end like a thumb easing off.
    bool WalkTo(glm::vec3 target, float tolerance = 0.25f, double seconds = 20.0) {
        const int limit = static_cast<int>(seconds * 60.0);
        for (int frame = 0; frame < limit;) {
            const glm::vec3 at = Player();
            glm::vec3 d(target.x - at.x, 0.0f, target.z - at.z);
            const float distance = glm::length(d);
            if (distance <= tolerance) return true;
            d /= distance;
            const float strength = std::min(1.0f, 0.3f + distance);
            const int frames = std::clamp(static_cast<int>(distance / 0.09f), 1, 6);
            Send({{"cmd", "stick"}, {"x", d.x * strength}, {"y", d.z * strength}, {"frames", frames}});
            frame += frames;
        }
        return false;
    }
    // Holds the stick in one direction for `frames`.
    void Push(float x, float z, int frames) { Send({{"cmd", "stick"}, {"x", x}, {"y", z}, {"frames", frames}}); }

    miningtest::Game game;
};

}  // namespace villagetest
