// The balance simulator plays a level to its win and writes its row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Runtime.h"
#include "app/Simulator.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

TEST(Simulator, PlaysALevelAndWritesItsRow) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    const app::Options options = testsupport::OfflineHeadless(dir.Path(), 1);
    app::SimulationOptions sim;
    sim.levels = 1;
    sim.csv = dir.Path() / "rows.csv";
    ASSERT_EQ(app::RunSimulation(options, sim), 0) << log.All();
    std::ifstream in(sim.csv);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_EQ(header, app::LevelRowHeader());
    EXPECT_EQ(row.rfind("0,1,1,", 0), 0u) << row;  // player 0, seed 1, level 1
}
