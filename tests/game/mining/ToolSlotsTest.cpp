// The row of slots in the shipped level: strike income, purchases, drops and merges.
#include "tests/game/mining/MiningTestSupport.h"

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Mesh.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/Screen.h"
#include "game/mining/Block.h"
#include "game/mining/Tool.h"

namespace {

using miningtest::Game;

class ToolSlots : public ::testing::Test {
protected:
    ToolSlots() : game(dir.Path()) {}
    void SetUp() override { ASSERT_TRUE(game.StartLevel()); }

    // Puts miners of these levels into the slots from the first (0 = empty), the rest empty.
    void Fill(std::vector<int> levels) {
        for (int i = 0; i < 5; ++i) {
            game::Tool& slot = game.Slot(i);
            slot.RemoveTool(false);
            slot.SetLevel(0);
            const int level = i < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(i)] : 0;
            if (level > 0) slot.TrySpawnTool(level);
        }
        game.Seconds(0.5);  // the spawn scale-ups end and mining starts
    }
    std::vector<int> Levels() {
        std::vector<int> out;
        for (int i = 0; i < 5; ++i) out.push_back(game.Slot(i).IsEmpty() ? 0 : game.Slot(i).Level());
        return out;
    }
    std::string SlotPath(int i) { return "ToolsController/Slot" + std::to_string(i + 1) + "/Pivot"; }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    Game game;
};

TEST_F(ToolSlots, AStrikePaysTheEarningLevelPlusTheDoubledBlockMultiplier) {
    struct Case {
        int level;
        float blockMultiplier;
        float incomeEffect;
        int earnedLevel;
        int pays;
    };
    const Case cases[] = {{1, 1.0f, 1.0f, 0, 1}, {4, 1.0f, 1.0f, 0, 8}, {4, 1.5f, 2.0f, 3, 27}, {2, 1.1f, 1.0f, 0, 2}};
    for (const Case& c : cases) {
        Fill({c.level});
        game::Block* block = game.Group().CurrentBlock();
        ASSERT_NE(block, nullptr);
        block->moneyMultiplier = c.blockMultiplier;
        game.Level().IncomeEffect = c.incomeEffect;
        game.Level().Settings()->SetEarnedLevel(c.earnedLevel);
        const int money = game.Wallet().Money();
        const int health = block->CurrentHealth();
        game.Slot(0).Hit();
        EXPECT_EQ(game.Wallet().Money() - money, c.pays) << "level " << c.level;
        EXPECT_EQ(block->CurrentHealth(), health - 1);
    }
}

TEST_F(ToolSlots, ABoughtToolThatFillsTheRowAlwaysLeavesAPairToMerge) {
    struct Case {
        std::vector<int> row;
        int bought;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 1},  // filling the row: a copy of the lowest
        {{2, 3, 4, 5}, 2},
        {{2, 2, 5, 6}, 1},  // a pair already exists
        {{3}, 1},           // the row is not filling up
    };
    for (const Case& c : cases) {
        Fill(c.row);
        game.Tools().TryBuyTool();
        const std::size_t filled = c.row.size();
        EXPECT_EQ(game.Slot(static_cast<int>(filled)).Level(), c.bought) << testing::PrintToString(c.row);
    }
    Fill({1, 1, 1, 1, 1});
    game.Tools().TryBuyTool();
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 1, 1, 1})) << "a full row takes no purchase";
    EXPECT_FALSE(game.Tools().HasEmptyTool());
}

TEST_F(ToolSlots, ADropGoesToTheNearestSlotAndATieToTheEarlierOne) {
    const glm::vec3 a = game.Slot(1).transform().Position(), b = game.Slot(2).transform().Position();
    EXPECT_EQ(game.Tools().NearestTool(glm::mix(a, b, 0.45f)), &game.Slot(1));
    EXPECT_EQ(game.Tools().NearestTool(glm::mix(a, b, 0.55f)), &game.Slot(2));
    EXPECT_EQ(game.Tools().NearestTool((a + b) * 0.5f), &game.Slot(1)) << "an exact tie";
    EXPECT_EQ(game.Tools().NearestTool(glm::vec3(0.0f, -0.5f, -40.0f)), &game.Slot(2)) << "no maximum distance";

    // A player's drag from the first slot to the fourth: a move into an empty slot.
    Fill({3});
    ASSERT_TRUE(game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(3)}})["ok"]);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 3, 0})) << log.All();
    // Onto a miner of another level nothing happens; onto its own level they merge.
    Fill({2, 3});
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{2, 3, 0, 0, 0}));
    Fill({3, 3});
    int merges = 0;
    game.Tools().OnToolsMerged.Add([&] { ++merges; });
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 4, 0, 0, 0}));
    EXPECT_EQ(merges, 1);
}

TEST_F(ToolSlots, ADropCountsOnAMinersBaseAsOnItsBodyAndARefusedDropShakesTheMiner) {
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Where a player puts the finger: the foot of the miner (its base on the ledge), its middle,
    // its head; for the outer slots and the inner ones.
    struct Case {
        int from, to;
        float height;  // above the slot, world units
    };
    const Case cases[] = {{0, 1, 0.05f}, {0, 1, 1.0f}, {4, 3, 0.05f}, {2, 1, 0.1f}, {1, 2, 1.8f}};
    for (const Case& c : cases) {
        std::vector<int> row(5, 0);
        row[static_cast<std::size_t>(c.from)] = 3;
        row[static_cast<std::size_t>(c.to)] = 3;
        Fill(row);
        const glm::vec3 at = camera->WorldToScreenPoint(game.Slot(c.to).transform().Position() + glm::vec3(0.0f, c.height, 0.0f));
        ASSERT_TRUE(game.Send({{"cmd", "drag"}, {"from", SlotPath(c.from)}, {"to", {at.x, at.y}}})["ok"]);
        std::vector<int> merged(5, 0);
        merged[static_cast<std::size_t>(c.to)] = 4;
        EXPECT_EQ(Levels(), merged) << "slot " << c.from + 1 << " onto slot " << c.to + 1 << " at " << c.height;
    }

    Fill({2, 3});
    engine::Transform& held = game.Slot(1).gameObject()->FindChild("Pivot")->transform();
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{2, 3, 0, 0, 0})) << "another level: nothing changes";
    float swing = 0.0f;
    for (int i = 0; i < 12; ++i) {
        game.Frames(1);
        swing = std::max(swing, std::abs(glm::degrees(glm::roll(held.LocalRotation()))));
    }
    EXPECT_GT(swing, 2.0f) << "the miner shakes its head";
    game.Seconds(0.5);
    EXPECT_NEAR(glm::degrees(glm::roll(held.LocalRotation())), 0.0f, 0.5f) << "and stands straight again";
}

// The screen box of the miner's body in a slot (legs, torso, head: the swinging arms and pickaxe
// may reach over a neighbour, the bodies may not): their mesh bounds, projected.
engine::Rect MinerOnScreen(game::Tool& slot) {
    const engine::Camera* camera = engine::Camera::Main();
    glm::vec2 lo(1e9f), hi(-1e9f);
    std::vector<engine::MeshRenderer*> renderers;
    slot.gameObject()->FindChild("Pivot")->GetComponentsInChildren(renderers);
    for (engine::MeshRenderer* r : renderers) {
        const std::string& part = r->gameObject()->Name();
        if (!r->mesh || (part != "Legs" && part != "Torso" && part != "Head")) continue;
        const engine::MeshBounds b = r->mesh->LocalBounds();
        const glm::mat4 world = r->transform().LocalToWorldMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local(corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z);
            const glm::vec3 p = camera->WorldToScreenPoint(glm::vec3(world * glm::vec4(local, 1.0f)));
            lo = glm::min(lo, glm::vec2(p));
            hi = glm::max(hi, glm::vec2(p));
        }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST_F(ToolSlots, AFullRowOfTopMinersStaysOnTheScreenWithoutCrowding) {
    for (const glm::ivec2 size : {glm::ivec2(1080, 1920), glm::ivec2(1080, 2400), glm::ivec2(1536, 2048)}) {
        engine::Screen::SetSize(size);
        Fill({9, 9, 9, 9, 10});
        game.Seconds(0.5);
        std::vector<engine::Rect> boxes;
        for (int i = 0; i < 5; ++i) boxes.push_back(MinerOnScreen(game.Slot(i)));
        const float margin = 0.02f * static_cast<float>(size.x);
        for (int i = 0; i < 5; ++i) {
            EXPECT_GE(boxes[i].Left(), margin) << "slot " << i + 1 << " at " << size.x << "x" << size.y;
            EXPECT_LE(boxes[i].Right(), static_cast<float>(size.x) - margin) << "slot " << i + 1 << " at " << size.x << "x" << size.y;
        }
        for (int i = 0; i + 1 < 5; ++i) {
            const float overlap = engine::Rect::Intersect(boxes[i], boxes[i + 1]).width;
            EXPECT_LT(overlap, 0.1f * std::min(boxes[i].width, boxes[i + 1].width))
                << "slots " << i + 1 << " and " << i + 2 << " at " << size.x << "x" << size.y;
        }
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
}

TEST_F(ToolSlots, MergingStopsBelowTheTopLevel) {
    ASSERT_EQ(game.Slot(0).MaxLvl(), 10);
    struct Case {
        std::vector<int> row;
        std::vector<int> afterDoubleTap;
    };
    const Case cases[] = {
        {{9, 9}, {9, 9, 0, 0, 0}},        // a pair at the ceiling stays
        {{8, 0, 8}, {9, 0, 0, 0, 0}},     // a pair below it makes the ceiling
        {{4, 5, 4}, {5, 5, 0, 0, 0}},     // with the first other slot of the same level
        {{2}, {2, 0, 0, 0, 0}},           // nobody to merge with
    };
    for (const Case& c : cases) {
        Fill(c.row);
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", SlotPath(0)}, {"count", 2}})["ok"]);
        game.Seconds(0.5);
        EXPECT_EQ(Levels(), c.afterDoubleTap) << testing::PrintToString(c.row);
    }
    Fill({9, 9});
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{9, 9, 0, 0, 0})) << "nor by dropping";
    // The top level comes only from the rewarded upgrade.
    game.Slot(0).UpgradeLevel();
    EXPECT_EQ(game.Slot(0).Level(), 10);
}

TEST_F(ToolSlots, ASingleTapNeverShowsTheGhostNorMovesAMiner) {
    Fill({2, 0, 2});
    game.Send({{"cmd", "tap"}, {"path", SlotPath(0)}});
    game.Seconds(0.5);
    EXPECT_EQ(Levels(), (std::vector<int>{2, 0, 2, 0, 0}));
    EXPECT_FALSE(game.Slot(0).toolClone->Active());
}

}  // namespace
