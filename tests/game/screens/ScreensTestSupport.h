// The shipped mining level with its screens, run headless in a fresh data folder: boot, then the
// Level scene (world, screens and boss finish), driven through the automation a QA script uses.
// The shipped Level scene holds the screens, so the mining tests' game serves here too.
#pragma once

#include <string>

#include "content/screens/LevelScreens.h"
#include "engine/ui/Text.h"
#include "framework/prefs/DataManager.h"
#include "game/mining/LevelSettings.h"
#include "game/screens/PageWin.h"
#include "game/screens/UIManger.h"
#include "platform/ads/AdNetwork.h"
#include "game/mining/MiningTestSupport.h"

namespace screenstest {

using Game = miningtest::Game;

// The shipped level started in a fresh data folder, with reads and taps by object path.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() : game(dir.Path()) {}
    ~ScreensTest() override { platform::AdNetwork::ClearNextOutcomes(); }

    // A player who has done the walkthrough before (the default), or a first-time player.
    void Start(bool tutorialComplete = true) {
        if (tutorialComplete) game.Store().SetInt("TutorialComplete", 1);
        ASSERT_TRUE(game.StartLevel()) << log.All();
        Data().SetTutorialComplete(tutorialComplete);
        game.Seconds(0.3);  // the HUD takes taps once its fade-in ends
    }
    framework::DataContainer& Data() { return framework::DataManager::Instance()->GetDataContainer(); }
    engine::GameObject* Find(const std::string& path) {
        for (std::size_t i = 0; i < game.runtime->Engine().ActiveScene().RootCount(); ++i) {
            engine::GameObject* root = game.runtime->Engine().ActiveScene().Root(i);
            if (path == root->Name()) return root;
            if (path.rfind(root->Name() + "/", 0) == 0)
                if (engine::GameObject* o = root->FindPath(path.substr(root->Name().size() + 1))) return o;
        }
        return nullptr;
    }
    std::string TextAt(const std::string& path) {
        engine::GameObject* o = Find(path);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<missing " + path + ">";
    }
    bool Active(const std::string& path) {
        engine::GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    nlohmann::json Tap(const std::string& path) { return game.Send({{"cmd", "tap"}, {"path", path}}); }
    game::UIManger& Ui() { return *dynamic_cast<game::UIManger*>(game.Level().UI()); }
    game::PageWin& Win() { return *Ui().GetPageWin(); }
    game::LevelSettings& Settings() { return *game.Level().Settings(); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    Game game;
};

}  // namespace screenstest
