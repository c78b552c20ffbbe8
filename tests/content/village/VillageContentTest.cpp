// The village as its content builds it: five distinct buildings within the block budget, each
// behind a point whose price and level rise along the road, and the villagers they bring.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/village/VillageArt.h"
#include "content/village/VillageScene.h"

namespace {

TEST(VillageContent, FiveDistinctBuildingsOfFortyToTwoHundredBlocksWithRisingPricesAndLevels) {
    const auto& plans = content::VillagePlans();
    ASSERT_GE(plans.size(), 5u);
    std::set<std::string> names;
    std::set<std::pair<float, float>> footprints;
    int previousPrice = 0, previousLevel = 0, villagers = 0, rooms = 0;
    for (const content::VillagePlan& plan : plans) {
        SCOPED_TRACE(plan.name);
        EXPECT_TRUE(names.insert(plan.name).second) << "names take part in saved keys: unique";
        const content::village::BuildingShape shape = content::village::ShapeFor(plan.name);
        const auto blocks = static_cast<int>(shape.blocks.size());
        EXPECT_GE(blocks, 40);
        EXPECT_LE(blocks, 200);
        footprints.insert({shape.footprint.x, shape.height});
        EXPECT_GT(plan.price, previousPrice);
        EXPECT_GE(plan.level, previousLevel);
        EXPECT_TRUE(shape.details) << "a finished look to show as a ghost";
        EXPECT_FALSE(shape.walls.empty()) << "the character cannot walk through it";
        previousPrice = plan.price;
        previousLevel = plan.level;
        villagers += plan.villagers;
        rooms += shape.room ? 1 : 0;
        // Floors first: a building rises from the ground up.
        bool wallSeen = false;
        for (const content::village::BlockPlan& block : shape.blocks) {
            if (!block.floor) wallSeen = true;
            EXPECT_FALSE(wallSeen && block.floor) << "a floor tile after a wall block";
        }
    }
    EXPECT_EQ(footprints.size(), plans.size()) << "every building its own shape";
    EXPECT_GE(villagers, 6);
    EXPECT_EQ(rooms, 1) << "one room the camera looks into";
    EXPECT_EQ(plans.front().level, 1) << "the first site is open from the first level";
}

}  // namespace
