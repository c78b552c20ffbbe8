// The skins page through the automation protocol: unlocking a skin with its ads, wearing it on
// every miner, the frozen game behind the page, and the choice kept across a restart.
#include "tests/game/screens/ScreensTestSupport.h"

#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/MeshRenderer.h"
#include "game/mining/SkinInfo.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "game/screens/SkinsPage.h"

namespace {

using nlohmann::json;
using screenstest::Game;

constexpr const char* kPage = "UI/SkinsPage";
constexpr const char* kSunny = "UI/SkinsPage/Body/DefaultSkins/SkinButton4";  // needs two ads

// The fixture keeps the log and the data folder but no game. Each test builds its own Game on
// dir.Path(), which lets one test close a game and boot a second on the same folder. That is why
// the helpers are static and take the game as an argument.
class Skins : public ::testing::Test {
protected:
    // Returns the first component of that type in the find reply. A miss records a failure without
    // stopping the test and yields an empty object, so a caller reading through value() gets its
    // default, while get<bool>() on an absent field throws.
    static json Component(Game& game, const std::string& path, const std::string& type) {
        const json reply = game.Send({{"cmd", "find"}, {"path", path}});
        for (const json& c : reply["object"]["components"])
            if (c["type"] == type) return c;
        ADD_FAILURE() << "no " << type << " at " << path;
        return json::object();
    }
    // Opens the page from the HUD once the HUD has faded in and takes taps.
    static void OpenPage(Game& game) {
        // An absent "interactable" field counts as false, so the wait goes on until the HUD
        // reports that it takes taps. A failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        ASSERT_TRUE(game.Within(5, [&] {
            return game.Send({{"cmd", "find"}, {"path", "UI/HUD"}})["object"].value("interactable", false);
        }));
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/HUD/SkinsButton"}})["ok"]);
        ASSERT_TRUE(game.Active(kPage));
    }
    static float TimeScale(Game& game) { return game.Send({{"cmd", "clock"}})["timeScale"].get<float>(); }
    // Taps the button and lets the ad stand-in play the rewarded ad to its end.
    static void WatchAdFor(Game& game, const std::string& button) {
        ASSERT_TRUE(game.Within(30, [&] { return game.RewardedAdReady(); })) << "a rewarded ad loaded";
        // The outcome is set before the tap, because the tap is what starts the ad.
        game.NextRewarded("watch_to_end");
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", button}})["ok"]);
        // The ad leaving the screen is not enough: the reward may still be pending, and the
        // counters read afterwards would be too early. An absent "rewardPending" defaults to true,
        // so it keeps the wait going instead of ending it.
        ASSERT_TRUE(game.Within(40, [&] {
            return game.Send({{"cmd", "ads"}})["fullScreen"] == nullptr &&
                   !Component(game, "AdsManager", "AdsManager").value("rewardPending", true);
        }));
        game.Send({{"cmd", "step"}, {"frames", 5}});
    }
    // The materials every miner of the row and the bonus tool wear.
    static std::vector<const engine::Material*> MinerMaterials(Game& game) {
        std::vector<const engine::Material*> out;
        std::vector<game::SkinController*> skins;
        // Both searches fill the same vector, the row first and then the bonus tool, and the
        // caller's minimum of four counts on finding both in it.
        game.Tools().gameObject()->GetComponentsInChildren(skins, true);
        game.Level().GetBonusTool()->gameObject()->GetComponentsInChildren(skins, true);
        // Controllers without a mesh are skipped, so the result can be shorter than the list of
        // controllers. The raw pointers serve for identity comparison, not ownership.
        for (const game::SkinController* skin : skins)
            if (const engine::MeshRenderer* mesh = skin->skinMesh.Get()) out.push_back(mesh->SharedMaterial().get());
        return out;
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(Skins, ASkinIsUnlockedByItsAdsWornByEveryMinerAndKeptAcrossARestart) {
    std::shared_ptr<game::SkinInfo> sunny;
    {
        // This game lives only inside the inner block, so it is destroyed before the second one
        // boots on the same folder.
        Game game(dir.Path());
        ASSERT_TRUE(game.StartLevel()) << log.All();
        ASSERT_TRUE(game.Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}})["ok"]);
        // Slots 0, 2 and 4 are asked for tools 1, 3 and 5, which gives the three miners counted in
        // the repaint check.
        for (int i : {0, 2, 4}) game.Slot(i).TrySpawnTool(i + 1);
        // A value other than 1 shows that closing the page restores the earlier scale; a page that
        // simply set 1 would fail. 0.75 is exact in binary, so the later equality check on floats
        // holds.
        engine::Time::SetTimeScale(0.75f);

        OpenPage(game);
        EXPECT_EQ(TimeScale(game), 0.0f) << "the game is frozen behind the page";
        EXPECT_FALSE(game.Slot(0).IsInteractable()) << "the miners take no touches";
        EXPECT_TRUE(Component(game, "AdsManager", "AdsManager")["interstitialDelayPaused"].get<bool>());

        EXPECT_EQ(game.Text(std::string(kSunny) + "/AdsViewed"), "0 / 2");
        EXPECT_TRUE(game.Active(std::string(kSunny) + "/AdBadge"));
        // The first of the two ads may only move the counter, so the popup is checked as absent
        // here and as present after the second.
        WatchAdFor(game, kSunny);
        EXPECT_EQ(game.Text(std::string(kSunny) + "/AdsViewed"), "1 / 2");
        EXPECT_FALSE(game.Active("UI/NewSkinPanel"));
        WatchAdFor(game, kSunny);
        EXPECT_EQ(game.Text(std::string(kSunny) + "/AdsViewed"), "2 / 2");
        EXPECT_FALSE(game.Active(std::string(kSunny) + "/AdBadge"));
        ASSERT_TRUE(game.Active("UI/NewSkinPanel")) << "the last ad opens the popup";
        EXPECT_EQ(Component(game, "UI/NewSkinPanel", "NewSkinPanel")["skin"], "SkinSunny");
        // The stored counter and the ad placement below are both spelled with the skin's name, so
        // these strings have to follow it if the asset is renamed.
        EXPECT_EQ(game.Int("SkinSunny_adsViewed"), 2);
        EXPECT_TRUE(miningtest::RewardedPlacements(dir.Path()).count("new_skin_reward_SkinSunny"));
        EXPECT_NE(game.Level().Settings()->CurrentSkin->Name(), "SkinSunny") << "not worn until chosen";
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/NewSkinPanel/Card/CloseButton"}})["ok"]);
        EXPECT_FALSE(game.Active("UI/NewSkinPanel"));

        engine::GameObject* pageObject = game.runtime->Engine().Find(kPage);
        auto* page = pageObject ? pageObject->GetComponent<game::SkinsPage>() : nullptr;
        engine::Animator* preview = page ? page->selectedPreviewModelAnimator.Get() : nullptr;
        ASSERT_NE(preview, nullptr);
        // During a transition the current state is still the old one and Spin is the next, so both
        // are checked; otherwise a spin that has just begun could be missed.
        auto spinning = [preview] {
            return preview->GetCurrentAnimatorStateInfo().IsName("Spin") || preview->GetNextAnimatorStateInfo().IsName("Spin");
        };
        // Checked before the tap, so that a spin seen afterwards comes from the tap.
        EXPECT_FALSE(spinning()) << "the spin at the page's set-up is long over";
        // The same button that played the ads now chooses the skin, since its counter stands at 2
        // / 2.
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", kSunny}})["ok"]);
        game.Send({{"cmd", "step"}, {"frames", 3}});
        EXPECT_TRUE(spinning()) << "the preview spins for the chosen skin, the game frozen or not";
        sunny = game.Level().Settings()->CurrentSkin;
        ASSERT_EQ(sunny->Name(), "SkinSunny");
        EXPECT_TRUE(Component(game, kSunny, "BuySkinButton")["selected"].get<bool>());
        const std::vector<const engine::Material*> worn = MinerMaterials(game);
        // Without this minimum, an empty list would let the loop below pass without checking
        // anything. The loop compares pointers, so each miner must share the skin's own material,
        // not a copy.
        ASSERT_GE(worn.size(), 4u) << "three miners of the row and the bonus miner";
        for (const engine::Material* m : worn) EXPECT_EQ(m, sunny->SkinM().get()) << "repainted while frozen";
        EXPECT_EQ(TimeScale(game), 0.0f);

        // Closing must undo all three effects checked on opening: the frozen time, the untouchable
        // miners and the paused interstitial delay.
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/SkinsPage/Header/CloseButton"}})["ok"]);
        EXPECT_FALSE(game.Active(kPage));
        EXPECT_EQ(TimeScale(game), 0.75f) << "the time scale from before the page";
        EXPECT_TRUE(game.Slot(0).IsInteractable());
        EXPECT_FALSE(Component(game, "AdsManager", "AdsManager")["interstitialDelayPaused"].get<bool>());
        game.Frames(1);
    }
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    EXPECT_EQ(game.Level().Settings()->CurrentSkin->Name(), "SkinSunny");
    // A miner is spawned so that the row has something to dress; the skin itself is not chosen
    // again in this run.
    game.Slot(1).TrySpawnTool(2);
    game.Frames(2);
    std::vector<game::SkinController*> row;  // the bonus miner dresses only in a bonus level
    game.Tools().gameObject()->GetComponentsInChildren(row, true);
    ASSERT_FALSE(row.empty());
    for (const game::SkinController* skin : row)
        EXPECT_EQ(skin->skinMesh->SharedMaterial().get(), game.Level().Settings()->CurrentSkin->SkinM().get());
}

TEST_F(Skins, TheTabsShowOnlyTheirSkinsAndThePreviewTurnsWithinLimits) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    OpenPage(game);
    const std::string defaults = "UI/SkinsPage/Body/DefaultSkins/SkinButton";
    const std::string legendary = "UI/SkinsPage/Body/LegendarySkins/SkinButton";
    int shownDefault = 0, shownLegendary = 0;
    // Each active button adds 1. Six are probed though five are expected, so a spare left showing
    // would make the sum 6.
    for (int i = 1; i <= 6; ++i) shownDefault += game.Active(defaults + std::to_string(i));
    EXPECT_EQ(shownDefault, 5) << "one button per default skin, the spare hidden";
    EXPECT_FALSE(game.Active(legendary + "1"));

    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/SkinsPage/Body/LegendaryTabButton"}})["ok"]);
    for (int i = 1; i <= 6; ++i) shownLegendary += game.Active(legendary + std::to_string(i));
    EXPECT_EQ(shownLegendary, 4);
    EXPECT_FALSE(game.Active(defaults + "1"));
    EXPECT_EQ(Component(game, kPage, "SkinsPage")["tab"], "Legendary");
    EXPECT_EQ(game.Text(legendary + "1/AdsViewed"), "0 / 3");

    // Dragging far to either side stops the preview at 45 degrees.
    const char* area = "UI/SkinsPage/Preview/DragArea";
    struct Case {
        float from, to, angle;
    };
    // Dragging right lowers the angle. 850 pixels right stops at -45, then 900 left stops at 45.
    // The third case starts from that 45, and 60 pixels right take off about 16 degrees, leaving
    // 29, give or take 3. The order of the cases therefore matters.
    for (const Case c : {Case{150, 1000, -45}, Case{1000, 100, 45}, Case{500, 560, 45 - 16}}) {
        // The height comes from the drag area's own screen position and is used for both ends, so
        // the drag is purely horizontal.
        const float y = game.Send({{"cmd", "find"}, {"path", area}})["object"]["screen"][1].get<float>();
        ASSERT_TRUE(game.Send({{"cmd", "drag"}, {"from", {c.from, y}}, {"to", {c.to, y}}, {"steps", 12}})["ok"]);
        // The first few pixels of a drag go to the drag threshold.
        EXPECT_NEAR(Component(game, kPage, "SkinsPage")["previewModelAngle"].get<float>(), c.angle, 3.0f)
            << c.from << " to " << c.to;
    }
}

// The shipped skins: at least eight over both tabs, each its own asset with a material and a
// picture of its own.
TEST_F(Skins, EverySkinHasItsOwnNameMaterialAndPicture) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // This is a separate list, so adding the legendary skins leaves the settings untouched. Its
    // shared pointers also keep the skins alive while the sets hold raw ones.
    std::vector<std::shared_ptr<game::SkinInfo>> all = game.Level().Settings()->DefaultSkins();
    for (const auto& skin : game.Level().Settings()->LegendarySkins()) all.push_back(skin);
    EXPECT_GE(all.size(), 8u);
    std::set<std::string> names;
    std::set<const engine::Material*> materials;
    std::set<const engine::Sprite*> pictures;
    for (const auto& skin : all) {
        SCOPED_TRACE(skin->Name());
        // Null is ruled out before the insert, since a set would otherwise take it as one more
        // distinct value.
        ASSERT_NE(skin->SkinM(), nullptr);
        ASSERT_NE(skin->SkinUIView(), nullptr);
        names.insert(skin->Name());
        materials.insert(skin->SkinM().get());
        pictures.insert(skin->SkinUIView());
    }
    // A set drops duplicates, so nine skins of which two share a material would give only eight
    // entries and fail.
    EXPECT_EQ(names.size(), all.size());
    EXPECT_EQ(materials.size(), all.size());
    EXPECT_EQ(pictures.size(), all.size());
}

}  // namespace
