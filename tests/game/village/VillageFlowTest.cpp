// The village played through the automation protocol alone, from a save with money and blocks:
// in through the mining HUD, pay the first purchase point, raise the first building (walking away
// half way and restarting), collect its pile an hour later, and back to the mine.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/village/VillageTestSupport.h"

namespace {

using nlohmann::json;

using villagetest::Plan;
const glm::vec3 kCottagePoint = Plan("Cottage").point;
const glm::vec3 kBesideCottage = villagetest::BesideSite("Cottage");
const glm::vec3 kCottagePile = Plan("Cottage").pile;
const glm::vec3 kPlaza{0.0f, 0.0f, -13.0f};

class VillageFlow : public ::testing::Test {
protected:
    void Restart() {
        game.reset();
        game = std::make_unique<villagetest::VillageGame>(dir.Path());
        ASSERT_TRUE(game->Start()) << log.All();
    }
    int Cost() { return game->Component("PurchasePoints/CottagePoint", "UnlockObjects")["currentCost"].get<int>(); }
    json Cottage() { return game->Component("Buildings/Cottage", "Building"); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<villagetest::VillageGame> game = std::make_unique<villagetest::VillageGame>(dir.Path());
};

TEST_F(VillageFlow, PayBuildCollectAndGoBack) {
    ASSERT_TRUE(game->StartWith({{"Money", 1000}, {"BlocksCount", 500}, {"Level", 1}, {"TutorialComplete", 1},
                                 {"VillageTutorialComplete", 1}}))
        << log.All();
    Restart();  // the mining HUD shows the village button from the second level on
    ASSERT_TRUE(game->EnterVillage()) << log.All();
    EXPECT_EQ(game->Int("Money"), 1000);
    EXPECT_EQ(Cost(), 200);
    EXPECT_FALSE(game->Active("Buildings/Cottage")) << "the site waits for its purchase";

    // Onto the point: the price is paid in portions growing by 5 every 0.2 s.
    ASSERT_TRUE(game->WalkTo(kCottagePoint - glm::vec3(0.0f, 0.0f, 2.0f), 0.2f));
    std::vector<int> portions;
    int last = Cost();
    for (int frame = 0; frame < 240 && last > 0; ++frame) {
        if (game->Player().z < kCottagePoint.z) game->Push(0.0f, 0.5f, 1); else game->Frames(1);
        const int now = Cost();
        if (now != last) portions.push_back(last - now);
        last = now;
    }
    game->Seconds(0.25);  // the pass after the last portion finds the price paid
    EXPECT_EQ(portions, (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 25}));
    EXPECT_EQ(game->Int("Money"), 800);
    EXPECT_EQ(game->Int("CottagePoint_Cost"), 0);
    EXPECT_TRUE(game->Active("Buildings/Cottage"));
    EXPECT_FALSE(game->Active("PurchasePoints/CottagePoint/Locked"));

    // Beside the building: a block every 0.03 s (every second frame at 60 frames a second).
    const int total = Cottage()["totalBlocks"].get<int>();
    ASSERT_GE(total, 40);
    ASSERT_TRUE(game->WalkTo(kBesideCottage, 0.3f));
    ASSERT_TRUE(game->game.Within(10, [&] { return Cottage()["builtBlocks"].get<int>() >= 4; }));
    const int before = Cottage()["builtBlocks"].get<int>();
    game->Frames(20);
    EXPECT_EQ(Cottage()["builtBlocks"].get<int>() - before, 10);
    ASSERT_TRUE(game->game.Within(10, [&] { return Cottage()["builtBlocks"].get<int>() >= total / 2; }));

    // Half way, walk off: the count is kept, the blocks are spent.
    ASSERT_TRUE(game->WalkTo(kPlaza, 0.4f));
    const int half = Cottage()["builtBlocks"].get<int>();
    EXPECT_LT(half, total);
    game->Seconds(1);
    EXPECT_EQ(Cottage()["builtBlocks"].get<int>(), half);
    EXPECT_EQ(game->Int("BlocksCount"), 500 - half);
    EXPECT_EQ(game->Int("Cottage_currentBlockIndex"), half);

    // A restart keeps it; back in the village the same blocks stand.
    Restart();
    ASSERT_TRUE(game->EnterVillage()) << log.All();
    EXPECT_EQ(Cottage()["builtBlocks"].get<int>(), half);
    EXPECT_TRUE(game->Active("Buildings/Cottage/Blocks/Block_" + std::to_string(half - 1)));
    EXPECT_FALSE(game->Active("Buildings/Cottage/Blocks/Block_" + std::to_string(half)));
    EXPECT_FALSE(game->Active("Buildings/Cottage/Pile")) << "the pile waits for the last block";

    // Finish it: the pile appears, empty, from this moment on.
    ASSERT_TRUE(game->WalkTo(kBesideCottage, 0.3f));
    ASSERT_TRUE(game->game.Within(10, [&] { return Cottage()["completed"].get<bool>(); }));
    game->Seconds(0.2);
    EXPECT_EQ(game->Int("BlocksCount"), 500 - total);
    EXPECT_TRUE(game->Active("Buildings/Cottage/Pile"));
    EXPECT_EQ(game->Component("Buildings/Cottage/Pile", "PileOfMoney")["moneyCount"], 0);

    // An hour later (the amount is counted when the village loads): 60 min × 4 = 240.
    ASSERT_TRUE(game->WalkTo(kPlaza, 0.4f));
    EXPECT_FALSE(game->Active("Buildings/Cottage/ProgressBadge")) << "the badge shrank away";
    ASSERT_TRUE(game->Send({{"cmd", "clock"}, {"advance", 3600}})["ok"]);
    ASSERT_TRUE(game->Send({{"cmd", "tap"}, {"path", "UI/HUD/MineButton"}})["ok"]);
    ASSERT_TRUE(game->game.Within(10, [&] { return game->game.InLevel(); }));
    ASSERT_TRUE(game->EnterVillage());
    EXPECT_EQ(game->Component("Buildings/Cottage/Pile", "PileOfMoney")["moneyCount"], 240);
    const int money = game->Int("Money");
    ASSERT_TRUE(game->WalkTo(kCottagePile, 0.3f));
    game->Frames(2);
    EXPECT_EQ(game->Int("Money"), money + 240) << "walking over the pile pays it exactly";
    EXPECT_EQ(game->Component("Buildings/Cottage/Pile", "PileOfMoney")["moneyCount"], 0);

    // The way back: the mine with the wallet as the village left it.
    const int leaving = game->Int("Money");
    ASSERT_TRUE(game->Send({{"cmd", "tap"}, {"path", "UI/HUD/MineButton"}})["ok"]);
    ASSERT_TRUE(game->game.Within(10, [&] { return game->game.InLevel(); }));
    game->Frames(2);
    EXPECT_EQ(game->Int("Money"), leaving);
    EXPECT_EQ(game->Int("BlocksCount"), 500 - total);
}

}  // namespace
