// The village's rules at their edges, each from a prepared save, driven through the automation
// protocol: walls, purchase points, buildings, piles, zoom volumes, the room, villagers.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "content/village/VillageScene.h"
#include "engine/nav/NavMesh.h"
#include "tests/game/village/VillageTestSupport.h"

namespace {

using nlohmann::json;

using villagetest::Plan;
const glm::vec3 kCottageSite = Plan("Cottage").site;
const glm::vec3 kBesideCottage = villagetest::BesideSite("Cottage");
const glm::vec3 kCottagePile = Plan("Cottage").pile;
const glm::vec3 kShopPoint = Plan("Shop").point;
const glm::vec3 kTowerPoint = Plan("Tower").point;
const glm::vec3 kPlaza{0.0f, 0.0f, -13.0f};
const int kCottageBlocks = villagetest::TotalBlocks("Cottage");
constexpr const char* kPileKey = "Cottage_Pile_lastMoneyTakingTime";

class VillageRules : public ::testing::Test {
protected:
    // A save with `prefs` (the village walkthrough done unless it says otherwise), then into the
    // village through the mining HUD.
    void Visit(json prefs) {
        if (!prefs.contains("VillageTutorialComplete")) prefs["VillageTutorialComplete"] = 1;
        if (!prefs.contains("Level")) prefs["Level"] = 1;
        prefs["TutorialComplete"] = 1;
        ASSERT_TRUE(game->StartWith(prefs)) << log.All();
        Again();
    }
    // A restart of the game, and into the village again.
    void Again() {
        game.reset();
        game = std::make_unique<villagetest::VillageGame>(dir.Path());
        ASSERT_TRUE(game->Start()) << log.All();
        ASSERT_TRUE(game->EnterVillage()) << log.All();
    }
    json Point(const std::string& name) { return game->Component("PurchasePoints/" + name + "Point", "UnlockObjects"); }
    json Building(const std::string& name) { return game->Component("Buildings/" + name, "Building"); }
    json Pile() { return game->Component("Buildings/Cottage/Pile", "PileOfMoney"); }
    // Ticks of the simulated wall clock now.
    std::int64_t Now() { return game->Send({{"cmd", "clock"}})["localTicks"].get<std::int64_t>(); }
    // Walks up to a point from two units south of it and onto it, recording the price's changes
    // from before the first step onto it until `frames` more have run (or `enough` portions came).
    std::vector<int> StepOnto(const std::string& name, glm::vec3 at, int frames, std::size_t enough = 1000) {
        EXPECT_TRUE(game->WalkTo(at - glm::vec3(0.0f, 0.0f, 2.0f), 0.2f));
        std::vector<int> portions;
        int last = Point(name)["currentCost"].get<int>();
        for (int i = 0; i < frames && portions.size() < enough; ++i) {
            if (game->Player().z < at.z) game->Push(0.0f, 0.5f, 1); else game->Frames(1);
            const int now = Point(name)["currentCost"].get<int>();
            if (now != last) portions.push_back(last - now);
            last = now;
        }
        return portions;
    }
    // To the mine and back: the village loads again in the same run (the clock runs on).
    void Reload() {
        ASSERT_TRUE(game->Send({{"cmd", "tap"}, {"path", "UI/HUD/MineButton"}})["ok"]);
        ASSERT_TRUE(game->game.Within(10, [&] { return game->game.InLevel(); }));
        ASSERT_TRUE(game->EnterVillage());
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<villagetest::VillageGame> game = std::make_unique<villagetest::VillageGame>(dir.Path());
};

TEST_F(VillageRules, TheCharacterCannotWalkThroughABuildingAFenceOrIntoTheWater) {
    Visit({});
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec2 stick;
        bool (*held)(glm::vec3 at);
    };
    const Case cases[] = {
        {"the water", content::kVillageSpawn, {0.0f, -1.0f}, [](glm::vec3 at) { return at.z > -21.5f; }},
        {"the fence", content::kVillageSpawn, {-1.0f, 0.0f}, [](glm::vec3 at) { return at.x > -11.4f + 0.3f; }},
        {"a building", kCottageSite + glm::vec3(0.0f, 0.0f, -3.0f), {0.0f, 1.0f}, [](glm::vec3 at) { return at.z < -8.0f - 1.4f - 0.3f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(game->WalkTo(c.from, 0.3f));
        game->Push(c.stick.x, c.stick.y, 240);  // four seconds straight at it
        const glm::vec3 at = game->Player();
        EXPECT_TRUE(c.held(at)) << at.x << ", " << at.z;
        EXPECT_NEAR(at.y, 0.0f, 0.05f) << "still on the ground";
    }
}

TEST_F(VillageRules, ADragInTheLowerScreenShowsTheStickThereAndTheKeysSteerToo) {
    Visit({});
    const glm::vec3 start = game->Player();
    EXPECT_FALSE(game->Active("UI/Joystick/Background")) << "hidden until a finger comes down";
    // Down at the lower left, then up the screen: the stick appears where the finger went down.
    ASSERT_TRUE(game->Send({{"cmd", "press"}, {"x", 300}, {"y", 500}})["ok"]);
    EXPECT_TRUE(game->Active("UI/Joystick/Background"));
    const json shown = game->Send({{"cmd", "find"}, {"path", "UI/Joystick/Background"}})["object"];
    EXPECT_NEAR(shown["screen"][0].get<float>(), 300.0f, 2.0f);
    EXPECT_NEAR(shown["screen"][1].get<float>(), 500.0f, 2.0f);
    ASSERT_TRUE(game->Send({{"cmd", "move"}, {"x", 300}, {"y", 700}, {"frames", 60}})["ok"]);
    EXPECT_GT(game->Player().z - start.z, 3.0f) << "a second of walking up the screen (north)";
    EXPECT_EQ(game->Component("Player", "TopDownMovement")["isMoving"], true);
    ASSERT_TRUE(game->Send({{"cmd", "release"}})["ok"]);
    game->Frames(2);
    EXPECT_FALSE(game->Active("UI/Joystick/Background"));
    const glm::vec3 stopped = game->Player();
    game->Frames(30);
    EXPECT_NEAR(glm::length(game->Player() - stopped), 0.0f, 0.01f);
    // The arrow keys and WASD publish the same axes.
    game->Send({{"cmd", "key"}, {"key", "d"}, {"action", "down"}});
    game->Frames(30);
    game->Send({{"cmd", "key"}, {"key", "d"}, {"action", "up"}});
    EXPECT_GT(game->Player().x - stopped.x, 2.0f);
    // The character wears the miners' skin.
    EXPECT_EQ(game->Component("Player/Body/Model/Upper/Torso", "MeshRenderer")["material"], "SkinOveralls");
}

TEST_F(VillageRules, TheCharacterWearsTheSkinChosenInTheMine) {
    // A save whose player unlocked and chose another skin than the first one.
    Visit({{"SkinSunny_adsViewed", 2}, {"SelectedSkin", "SkinSunny"}});
    EXPECT_EQ(game->Component("Player/Body/Model/Upper/Torso", "MeshRenderer")["material"], "SkinSunny");
}

TEST_F(VillageRules, ShortMoneyPaysWhatItHasAndAPointKeepsWhatWasPaid) {
    Visit({{"Money", 37}, {"CottagePoint_Cost", 0}});  // (an unpaid first point would top the wallet up)
    ASSERT_EQ(Point("Shop")["canUnlock"], true);
    EXPECT_EQ(StepOnto("Shop", kShopPoint, 120), (std::vector<int>{10, 15, 12}));
    EXPECT_EQ(game->Int("Money"), 0);
    EXPECT_EQ(Point("Shop")["currentCost"], 563);
    EXPECT_TRUE(game->Active("PurchasePoints/ShopPoint/Locked"));

    // Off the point mid-payment and on again: what was paid stays, portions start at 10 again.
    game->Send({{"cmd", "prefs.set"}, {"key", "Money"}, {"value", 100}});
    ASSERT_EQ(StepOnto("Shop", kShopPoint, 90, 2), (std::vector<int>{10, 15}));
    ASSERT_TRUE(game->WalkTo(kShopPoint + glm::vec3(0.0f, 0.0f, -2.0f), 0.2f));
    const int kept = Point("Shop")["currentCost"].get<int>();
    EXPECT_EQ(kept, 563 - 10 - 15);
    game->Seconds(1);
    EXPECT_EQ(Point("Shop")["currentCost"], kept);
    const std::vector<int> again = StepOnto("Shop", kShopPoint, 40);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), 10);

    // A restart keeps the price paid so far.
    Again();
    EXPECT_EQ(Point("Shop")["currentCost"].get<int>(), game->Int("ShopPoint_Cost"));
    EXPECT_LT(game->Int("ShopPoint_Cost"), kept);
}

TEST_F(VillageRules, APointAboveTheLevelIgnoresThePlayerAndAPaidOneStartsUnlocked) {
    Visit({{"Money", 5000}, {"Level", 1}, {"CottagePoint_Cost", 0}});
    // The tower needs level 4: its badge says so and standing on it takes nothing.
    EXPECT_TRUE(game->Active("PurchasePoints/TowerPoint/Locked/LevelBadge"));
    EXPECT_FALSE(game->Active("PurchasePoints/TowerPoint/Locked/CostBadge"));
    EXPECT_EQ(game->Component("PurchasePoints/TowerPoint/Locked/LevelBadge/LevelText", "WorldText")["text"], "Level 4");
    ASSERT_TRUE(game->WalkTo(kTowerPoint, 0.3f));
    game->Seconds(1);
    EXPECT_EQ(Point("Tower")["currentCost"], 4000);
    EXPECT_EQ(game->Int("Money"), 5000);
    // The cottage was paid before this visit: built site shown, its point switched off.
    EXPECT_TRUE(game->Active("Buildings/Cottage"));
    EXPECT_FALSE(game->Active("PurchasePoints/CottagePoint/Locked"));
    EXPECT_EQ(game->Component("PurchasePoints/CottagePoint", "BoxCollider")["enabled"], false);
}

TEST_F(VillageRules, ABuildingWaitsForBlocksAndLaysOnlyWhatThereIs) {
    Visit({{"CottagePoint_Cost", 0}, {"BlocksCount", 0}});
    ASSERT_TRUE(game->WalkTo(kBesideCottage, 0.3f));
    game->Seconds(2);
    EXPECT_EQ(Building("Cottage")["builtBlocks"], 0) << "no blocks, nothing laid";
    EXPECT_EQ(Building("Cottage")["building"], true) << "still waiting for some";
    game->Send({{"cmd", "prefs.set"}, {"key", "BlocksCount"}, {"value", 3}});
    game->Seconds(1);
    EXPECT_EQ(Building("Cottage")["builtBlocks"], 3);
    EXPECT_EQ(game->Int("BlocksCount"), 0);
    EXPECT_EQ(game->Component("Buildings/Cottage/ProgressBadge/BlocksText", "WorldText")["text"], std::to_string(kCottageBlocks - 3));
}

TEST_F(VillageRules, ABuildingFoundCompleteShowsItsPileAndItsSolidLookWithoutCelebrating) {
    Visit({{"CottagePoint_Cost", 0}, {"Cottage_currentBlockIndex", kCottageBlocks}, {"BlocksCount", 10}});
    EXPECT_EQ(Building("Cottage")["completed"], true);
    EXPECT_TRUE(game->Active("Buildings/Cottage/Pile"));
    EXPECT_FALSE(game->Active("Buildings/Cottage/ProgressBadge"));
    EXPECT_EQ(game->Component("Buildings/Cottage/Details", "MeshRenderer")["material"], "Village") << "not the ghost";
    ASSERT_TRUE(game->WalkTo(kBesideCottage, 0.3f));
    game->Seconds(1);
    EXPECT_EQ(game->Int("BlocksCount"), 10) << "a complete building takes nothing";
    EXPECT_EQ(Building("Cottage")["building"], false);
}

// The save is outside input: counts and prices beyond the site's own range (a damaged or edited
// save) are read as its nearest end, with one line naming each key, and nothing overflows.
TEST_F(VillageRules, SavedProgressAndPricesOutsideTheSiteAreReadAtTheirNearestEnd) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    struct Case {
        int built;
        int shopCost;
    };
    for (const Case& c : {Case{kLowest, kHighest}, Case{kHighest, kLowest}}) {
        SCOPED_TRACE(c.built);
        game.reset();
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        game = std::make_unique<villagetest::VillageGame>(dir.Path());
        Visit({{"CottagePoint_Cost", 0}, {"Cottage_currentBlockIndex", c.built}, {"ShopPoint_Cost", c.shopCost}});
        const json cottage = Building("Cottage");
        const json shop = Point("Shop");
        if (c.built < 0) {
            EXPECT_EQ(cottage["builtBlocks"], 0);
            EXPECT_EQ(cottage["needBlocks"], kCottageBlocks);
            EXPECT_EQ(game->Component("Buildings/Cottage/ProgressBadge/BlocksText", "WorldText")["text"],
                      std::to_string(kCottageBlocks));
            EXPECT_EQ(shop["currentCost"], shop["defaultCost"]) << "never more than the site's price";
            EXPECT_TRUE(game->Active("PurchasePoints/ShopPoint/Locked"));
        } else {
            EXPECT_EQ(cottage["builtBlocks"], kCottageBlocks);
            EXPECT_EQ(cottage["needBlocks"], 0);
            EXPECT_EQ(cottage["completed"], true);
            EXPECT_EQ(shop["currentCost"], 0);
            EXPECT_EQ(shop["unlocked"], true);
        }
        EXPECT_TRUE(log.Contains("Saved value 'Cottage_currentBlockIndex' is " + std::to_string(c.built))) << log.All();
        EXPECT_TRUE(log.Contains("Saved value 'ShopPoint_Cost' is " + std::to_string(c.shopCost))) << log.All();
    }
}

TEST_F(VillageRules, APileFillsFromItsLastTakingAndPaysOnce) {
    Visit({{"CottagePoint_Cost", 0}, {"Cottage_currentBlockIndex", kCottageBlocks}});
    // Built with no time stored: it counts from now.
    EXPECT_EQ(Pile()["moneyCount"], 0);
    const std::int64_t now = Now();  // the reloads below take a few seconds: far below a coin
    const std::int64_t minute = 60LL * 10'000'000LL;
    struct Case {
        const char* what;
        json stored;
        int amount;
    };
    const Case cases[] = {
        {"30 minutes ago", std::to_string(now - 30 * minute), 120},
        {"90 minutes ago", std::to_string(now - 90 * minute), 360},
        {"in the future (the clock went back)", std::to_string(now + 30 * minute), 0},
        {"not a number", "yesterday", 0},
        {"negative", "-5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->Send({{"cmd", "prefs.set"}, {"key", kPileKey}, {"value", c.stored}, {"type", "string"}});
        Reload();
        EXPECT_EQ(Pile()["moneyCount"], c.amount);
    }
    EXPECT_NE(log.All().find("is not a tick count"), std::string::npos) << "a damaged time is reported";

    // 90 minutes: walking over pays 360 once; off and on again pays nothing and keeps the time.
    game->Send({{"cmd", "prefs.set"}, {"key", kPileKey}, {"value", std::to_string(Now() - 90 * minute)}, {"type", "string"}});
    Reload();
    const int money = game->Int("Money");
    ASSERT_TRUE(game->WalkTo(kCottagePile, 0.3f));
    game->Frames(2);
    EXPECT_EQ(game->Int("Money"), money + 360);
    const std::string taken = game->Send({{"cmd", "prefs.get"}, {"key", kPileKey}})["value"];
    ASSERT_TRUE(game->WalkTo(kPlaza, 0.4f));
    game->Seconds(1);
    ASSERT_TRUE(game->WalkTo(kCottagePile, 0.3f));
    game->Frames(2);
    EXPECT_EQ(game->Int("Money"), money + 360);
    EXPECT_EQ(game->Send({{"cmd", "prefs.get"}, {"key", kPileKey}})["value"], taken) << "an empty pile stamps no time";
}

TEST_F(VillageRules, ZoomVolumesChangeTheCameraWhileThePlayerIsInside) {
    Visit({});
    auto zoom = [&] { return game->Component("CameraRig/Camera", "CameraFollow")["zoom"].get<float>(); };
    EXPECT_FLOAT_EQ(zoom(), 1.0f);
    // Into the hall through its door, up the low step of its floor: closer.
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 14.8f}, 0.3f));
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 19.0f}, 0.3f)) << "the floor's step is climbed";
    EXPECT_NEAR(game->Player().y, 0.26f, 0.03f);
    EXPECT_FLOAT_EQ(zoom(), 0.6f);
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 14.8f}, 0.3f));
    EXPECT_FLOAT_EQ(zoom(), 1.0f) << "back to the default on leaving";
    // Out on the pier: wider.
    for (const glm::vec3 way : {glm::vec3(3.6f, 0.0f, 15.2f), glm::vec3(3.6f, 0.0f, 23.0f), glm::vec3(0.0f, 0.0f, 25.0f)})
        ASSERT_TRUE(game->WalkTo(way, 0.4f)) << "round the hall";
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 28.5f}, 0.3f));
    EXPECT_FLOAT_EQ(zoom(), 1.45f);
}

TEST_F(VillageRules, TheHallsFrontWallHidesWhileThePlayerIsInside) {
    const content::village::BuildingShape hall = content::village::ShapeFor("Hall");
    Visit({{"HallPoint_Cost", 0}, {"Hall_currentBlockIndex", static_cast<int>(hall.blocks.size())}, {"Level", 5}});
    std::size_t first = 0;
    while (first < hall.blocks.size() && !hall.blocks[first].forward) ++first;
    ASSERT_LT(first, hall.blocks.size());
    const std::string front = "Buildings/Hall/Blocks/Block_" + std::to_string(first);
    auto scale = [&] {
        json r = game->Send({{"cmd", "find"}, {"path", front}});
        return r["object"]["localScale"][1].get<float>();
    };
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 19.5f}, 0.3f));
    game->Seconds(0.4);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    ASSERT_TRUE(game->WalkTo({0.0f, 0.0f, 14.5f}, 0.3f));
    game->Seconds(0.4);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(VillageRules, VillagersOfUnlockedSitesWanderOnTheWalkableGround) {
    json prefs{{"Level", 5}};
    for (const content::VillagePlan& plan : content::VillagePlans()) prefs[plan.name + "Point_Cost"] = 0;
    Visit(prefs);
    std::vector<std::string> villagers;
    for (const content::VillagePlan& plan : content::VillagePlans())
        for (int i = 1; i <= plan.villagers; ++i) villagers.push_back("Buildings/" + plan.name + "/Villager" + std::to_string(i));
    ASSERT_GE(villagers.size(), 6u);
    std::vector<glm::vec3> start;
    for (const std::string& v : villagers) {
        EXPECT_TRUE(game->Active(v)) << v;
        start.push_back(game->Position(v));
    }
    const engine::NavMeshSurface* surface = engine::NavMeshSurface::Active();
    ASSERT_NE(surface, nullptr);
    EXPECT_GT(surface->Mesh().WalkableCellCount(), 10000) << "the island, less its lots, fences and trees";
    std::vector<float> furthest(villagers.size(), 0.0f);
    for (int half = 0; half < 40; ++half) {  // twenty seconds: every one rests at most 7 s at a time
        game->Seconds(0.5);
        for (std::size_t i = 0; i < villagers.size(); ++i) {
            const glm::vec3 now = game->Position(villagers[i]);
            furthest[i] = std::max(furthest[i], glm::length(now - start[i]));
            ASSERT_NEAR(now.y, 0.0f, 0.3f) << villagers[i];
            ASSERT_TRUE(surface->Mesh().IsWalkable(now)) << villagers[i] << " off the walkable ground";
        }
    }
    for (std::size_t i = 0; i < villagers.size(); ++i) EXPECT_GT(furthest[i], 0.5f) << villagers[i] << " never walked";
}

}  // namespace
