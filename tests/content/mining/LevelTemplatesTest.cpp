// The level templates' keys as the content builds them: about every second default level hides
// some (one to three, a few with more than one), each in a block of its own stack and under a
// name of its own, since the taken mark is saved by level and key name; the bonus level has none.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/mining/LevelTemplates.h"
#include "engine/core/GameObject.h"
#include "game/mining/Pickups.h"
#include "support/EngineFixture.h"

namespace {

class LevelTemplates : public testsupport::EngineTest {};

TEST_F(LevelTemplates, KeysSitInAboutEverySecondDefaultLevelUnderNamesOfTheirOwnAndNeverInTheBonusLevel) {
    const auto& plans = content::mining::LevelPlans();
    int defaults = 0, withKeys = 0, withSeveral = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const content::mining::LevelPlan& plan = plans[i];
        SCOPED_TRACE(content::mining::LevelPrefabName(static_cast<int>(i)));
        engine::GameObject* root = engine::GameObject::Create("Template");
        content::mining::BuildLevel(*root, static_cast<int>(i), plan);
        engine::GameObject* keys = root->FindPath("Keys");
        ASSERT_NE(keys, nullptr);
        std::set<std::string> names;
        for (std::size_t k = 0; k < keys->ChildCount(); ++k) {
            engine::GameObject* key = keys->Child(k);
            EXPECT_NE(key->GetComponent<game::Key>(), nullptr) << key->Name();
            EXPECT_TRUE(names.insert(key->Name()).second) << key->Name() << " twice";
        }
        for (const content::mining::KeyPlacement& placement : plan.keys) {
            EXPECT_GE(placement.block, 1) << "not on the block the miners start at";
            EXPECT_LT(placement.block, plan.blocks - 1) << "inside the stack, before its last block";
        }
        if (plan.bonus) {
            EXPECT_EQ(keys->ChildCount(), 0u) << "the bonus level has no keys";
        } else {
            ++defaults;
            EXPECT_EQ(keys->ChildCount(), plan.keys.size());
            EXPECT_LE(keys->ChildCount(), 3u);
            withKeys += keys->ChildCount() > 0;
            withSeveral += keys->ChildCount() > 1;
        }
        engine::Destroy(root);
    }
    EXPECT_GE(withKeys, defaults / 2) << "about every second default level";
    EXPECT_GE(withSeveral, 2) << "some levels hide two or three";
}

}  // namespace
