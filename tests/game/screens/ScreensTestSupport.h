// The shipped mining level with its screens, run headless in a fresh data folder: boot, then the
// Level scene (world, screens and boss finish), driven through the automation a QA script uses.
// The shipped Level scene holds the screens, so the mining tests' game serves here too.
#pragma once

#include "content/screens/LevelScreens.h"
#include "game/mining/MiningTestSupport.h"

namespace screenstest {

using Game = miningtest::Game;

}  // namespace screenstest
