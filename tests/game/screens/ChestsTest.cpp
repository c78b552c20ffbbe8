// The chests page through the automation protocol, as a player meets it after a win with three
// keys: keys found in the stack, chests opened until the keys run out, the extra-keys offer, the
// best prize, and the claims, with the money checked to the coin.
#include "tests/game/screens/ScreensTestSupport.h"

#include <set>
#include <string>
#include <vector>

#include "game/screens/PageChests.h"

namespace {

using nlohmann::json;
using screenstest::Game;

// Plays whole levels by sending JSON commands to a running game and checks the state that comes
// back. The small helpers look up an object by its path and pick out one component or property,
// and WinLevel brings a test to the point where the chests page opens. The tests set the key count
// before the win, wait for the page, then tap chests while adding up the prizes the chests report.
// The last test needs no game and toggles a ChestController on the bare engine.
constexpr int kChests = 9;
constexpr const char* kClaim2x = "UI/ChestsPage/Card/Claim2xButton";
constexpr const char* kClaim = "UI/ChestsPage/Card/ClaimButton";

// Every call asks the game again, so the result is a snapshot and must be fetched anew after a tap
// or a time step.
json Object(Game& game, const std::string& path) { return game.Send({{"cmd", "find"}, {"path", path}})["object"]; }
// Gives the first component of the wanted type. A missing one is recorded with ADD_FAILURE,
// because a fatal ASSERT cannot be used in a function that returns a value.
json Component(Game& game, const std::string& path, const std::string& type) {
    const json object = Object(game, path);
    for (const json& c : object["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " at " << path;
    return json::object();
}
json Page(Game& game) { return Component(game, "UI/ChestsPage", "PageChests"); }
// Being active is not enough: a page can be visible before it accepts input, so both are required.
bool PageOpen(Game& game) { return game.Active("UI/ChestsPage") && Object(game, "UI/ChestsPage").value("interactable", false); }
// Chests are counted from 0 in the tests and from 1 in the object names, so index 0 is Chest1.
std::string ChestPath(int i) { return "UI/ChestsPage/Card/Chests/Chest" + std::to_string(i + 1); }
json ChestState(Game& game, int i) { return Component(game, ChestPath(i), "Chest"); }
// An object without an alpha gives -1, which matches neither the hidden 0 nor the shown 1 that the
// tests compare with.
float Alpha(Game& game, const std::string& path) { return Object(game, path).value("alpha", -1.0f); }
// The alpha must be exactly 1, so a button that is still fading in does not count yet.
bool Interactable(Game& game, const std::string& path) {
    const json object = Object(game, path);
    return object.value("activeInHierarchy", false) && object.value("interactable", false) &&
           object.value("alpha", 0.0f) == 1.0f;
}
// Returns the reply's ok field; whether the chest opened is read separately through ChestState.
bool TapChest(Game& game, int i) { return game.Send({{"cmd", "tap"}, {"path", ChestPath(i)}})["ok"].get<bool>(); }

// The developer shortcut breaks the stack three blocks at a time; taps throw the boss.
void WinLevel(Game& game) {
    // A failed ASSERT leaves only this helper and not the calling test, so each caller checks for
    // itself that the page opened.
    ASSERT_TRUE(game.Within(5, [&] { return Object(game, "UI/HUD").value("interactable", false); }));
    // Four presses of three blocks break up to twelve, with half a second for each press to play
    // out.
    for (int i = 0; i < 4; ++i) {
        game.Send({{"cmd", "key"}, {"key", "q"}});
        game.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    }
    ASSERT_TRUE(game.Within(10, [&] { return Object(game, "UI/BossPage").value("interactable", false); }));
    for (int i = 0; i < 30; ++i) game.Send({{"cmd", "tap"}, {"path", "UI/BossPage/TapArea"}});
    ASSERT_TRUE(game.Within(20, [&] { return game.Level().IsWon(); })) << "the boss was thrown";
}

// The folder belongs to the fixture and outlives a game made inside a test, so a second game can
// start on what the first one saved.
class Chests : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(Chests, KeysOpenChestsTheOfferAddsKeysTheBestPrizeIsWonAndTheDoubledClaimPaysTwice) {
    Game game(dir.Path(), 7, /*developer=*/true);
    ASSERT_TRUE(game.StartLevel()) << log.All();
    ASSERT_TRUE(game.Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}})["ok"]);
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "Level01/Keys/Key1"}})["ok"]);
    ASSERT_EQ(game.Int("Keys"), 1) << "the key in the stack";
    // The tap above proves that a key can be found. The count is then set to the three that open
    // the page, without collecting the rest.
    game.Send({{"cmd", "prefs.set"}, {"key", "Keys"}, {"value", 3}});
    WinLevel(game);
    ASSERT_TRUE(game.Within(10, [&] { return PageOpen(game); })) << "three keys and a win open the chests";
    EXPECT_FALSE(game.Active("UI/WinPage"));
    const int best = Page(game)["bestIndex"].get<int>();
    // The index goes into object paths and comparisons below, so a negative one must stop the
    // test.
    ASSERT_GE(best, 0);
    EXPECT_TRUE(game.Active("UI/ChestsPage/Card/BestPrize/SkinIcon")) << "a locked skin is the announced prize";
    // The prize is noted while its chest is still closed and compared later with the skin in the
    // popup.
    const std::string prizeSkin = ChestState(game, best)["skinPrize"].get<std::string>();

    // The best chest last: the others in order, three per set of keys.
    std::vector<int> order;
    for (int i = 0; i < kChests; ++i)
        if (i != best) order.push_back(i);
    order.push_back(best);

    int expected = 0;
    // Nine chests at three keys a set make three rounds. The keys run out after chests 3, 6 and 9,
    // and the offer is expected after the first two only.
    for (std::size_t n = 0; n < order.size(); ++n) {
        const int chest = order[n];
        const int keys = game.Int("Keys");
        ASSERT_GT(keys, 0);
        ASSERT_TRUE(TapChest(game, chest));
        EXPECT_EQ(game.Int("Keys"), keys - 1);
        // The best chest holds a skin in this test, so only the other eight add to the expected
        // money.
        if (chest != best) expected += ChestState(game, chest)["moneyPrize"].get<int>();
        EXPECT_EQ(Page(game)["moneyPrizeCount"], expected) << "a skin chest adds nothing";
        // The rest of the loop is for the moment when the keys are gone but chests remain. After
        // the last chest the keys are at 0 too, but there is nothing left to offer them for.
        if (game.Int("Keys") > 0 || n + 1 == order.size()) continue;

        // Out of keys with chests left: the keys fade, the offer comes, a closed chest stays shut.
        game.Send({{"cmd", "advance"}, {"seconds", 0.5}});
        EXPECT_TRUE(game.Active("UI/ChestsPage/Card/MoreKeys"));
        EXPECT_EQ(Alpha(game, "UI/ChestsPage/Card/Keys"), 0.0f);
        EXPECT_FALSE(game.Active("UI/ChestsPage/Card/NoThanksButton")) << "the decline waits 2 s";
        // The result of the tap is ignored on purpose; what counts is that the chest stays closed
        // and the keys stay at 0.
        TapChest(game, order[n + 1]);
        EXPECT_FALSE(ChestState(game, order[n + 1])["opened"].get<bool>()) << "no key, no chest";
        EXPECT_EQ(game.Int("Keys"), 0);

        ASSERT_TRUE(game.Within(30, [&] { return game.RewardedAdReady(); }));
        // The outcome is chosen before the button is tapped, because the tap starts the ad.
        game.NextRewarded("watch_to_end");
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/ChestsPage/Card/MoreKeys/GetKeysButton"}})["ok"]);
        // The page stands still under the ad, so wait for it to close as well.
        ASSERT_TRUE(game.Within(40, [&] { return game.Int("Keys") == 3 && game.Send({{"cmd", "ads"}})["fullScreen"].is_null(); }))
            << "three keys for the ad";
        // Time stood still under the ad, so the keys need this moment to fade back in.
        game.Send({{"cmd", "advance"}, {"seconds", 0.6}});
        EXPECT_FALSE(game.Active("UI/ChestsPage/Card/MoreKeys"));
        EXPECT_EQ(Alpha(game, "UI/ChestsPage/Card/Keys"), 1.0f) << "the keys come back";
    }
    // The best prize: the skin is the player's the moment its chest opened, then its popup.
    for (const auto& skin : game.Level().Settings()->DefaultSkins())
        if (skin->Name() == prizeSkin) {
            EXPECT_TRUE(skin->IsAvailable());
        }
    ASSERT_TRUE(game.Within(5, [&] { return game.Active("UI/NewSkinPanel"); }));
    EXPECT_EQ(Component(game, "UI/NewSkinPanel", "NewSkinPanel")["skin"], prizeSkin);
    // The popup is closed before the claim buttons are used.
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/NewSkinPanel/Card/CloseButton"}})["ok"]);

    // Every chest open: the doubled claim first, showing twice the total.
    ASSERT_TRUE(game.Within(3, [&] { return Interactable(game, kClaim2x); }));
    // Both totals come from the same sum: if the eight money chests gave 10,000, the doubled
    // button shows 20,000 and the plain one 10,000.
    EXPECT_EQ(game.Text(std::string(kClaim2x) + "/Total"), std::to_string(2 * expected));
    EXPECT_EQ(game.Text(std::string(kClaim) + "/Total"), std::to_string(expected));
    ASSERT_TRUE(game.Within(30, [&] { return game.RewardedAdReady(); }));
    // The balance is read after the wait and just before the tap, so the difference checked below
    // is the claim alone.
    const int money = game.Int("Money");
    game.NextRewarded("watch_to_end");
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", kClaim2x}})["ok"]);
    ASSERT_TRUE(game.Within(40, [&] { return game.Active("UI/WinPage"); })) << "the win page follows";
    EXPECT_EQ(game.Int("Money"), money + 2 * expected);
    // The paid placements are read from the game's data folder as a set, so the two offers of
    // extra keys count as one entry.
    const std::set<std::string> paid = miningtest::RewardedPlacements(dir.Path());
    EXPECT_TRUE(paid.count("get_more_keys")) << "the extra keys went through the ads manager";
    EXPECT_TRUE(paid.count("claim_2x_chests_rewards"));
}

TEST_F(Chests, DecliningTheOfferLeadsToThePlainClaimOfTheOpenedChests) {
    Game game(dir.Path(), 11, /*developer=*/true);
    ASSERT_TRUE(game.StartLevel()) << log.All();
    game.Send({{"cmd", "prefs.set"}, {"key", "Keys"}, {"value", 3}});
    WinLevel(game);
    ASSERT_TRUE(game.Within(10, [&] { return PageOpen(game); }));
    const int best = Page(game)["bestIndex"].get<int>();
    int expected = 0, opened = 0;
    // The best chest is skipped because its prize may be a skin. Three others use up the keys, so
    // the loop goes no further than the fourth chest.
    for (int i = 0; i < kChests && opened < 3; ++i) {
        if (i == best) continue;
        ASSERT_TRUE(TapChest(game, i));
        expected += ChestState(game, i)["moneyPrize"].get<int>();
        ++opened;
    }
    // One second is still inside the two-second wait. The next step makes it 2.6 seconds, which
    // leaves time for the button to fade in fully, as Interactable requires.
    game.Send({{"cmd", "advance"}, {"seconds", 1.0}});
    EXPECT_FALSE(game.Active("UI/ChestsPage/Card/NoThanksButton"));
    game.Send({{"cmd", "advance"}, {"seconds", 1.6}});
    ASSERT_TRUE(Interactable(game, "UI/ChestsPage/Card/NoThanksButton")) << "the decline after 2 s";
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/ChestsPage/Card/NoThanksButton"}})["ok"]);
    game.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_FALSE(game.Active("UI/ChestsPage/Card/MoreKeys"));
    EXPECT_FALSE(Interactable(game, kClaim)) << "the plain claim comes 2 s after the doubled one";
    ASSERT_TRUE(game.Within(3, [&] { return Interactable(game, kClaim); }));
    EXPECT_EQ(game.Text(std::string(kClaim) + "/Total"), std::to_string(expected));
    // The balance is noted first so that the same expected sum can be checked after the first tap
    // and again after the second.
    const int money = game.Int("Money");
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", kClaim}})["ok"]);
    EXPECT_EQ(game.Int("Money"), money + expected);
    game.Send({{"cmd", "tap"}, {"path", kClaim}});  // a second tap while the page fades out
    EXPECT_EQ(game.Int("Money"), money + expected) << "a claim pays once";
    EXPECT_TRUE(game.Within(2, [&] { return game.Active("UI/WinPage"); }));
}

TEST_F(Chests, TheBestPrizeIsASkinOnlyWhileALockedDefaultSkinRemains) {
    Game game(dir.Path(), 3, /*developer=*/true);
    ASSERT_TRUE(game.StartLevel()) << log.All();
    // Setting each default skin's viewed ads to the number it needs unlocks them all. This comes
    // before the win, so no locked skin is left when the page picks its best prize.
    for (const auto& skin : game.Level().Settings()->DefaultSkins())
        game.Send({{"cmd", "prefs.set"}, {"key", skin->Name() + "_adsViewed"}, {"value", skin->AdsForAvailable()}});
    game.Send({{"cmd", "prefs.set"}, {"key", "Keys"}, {"value", 3}});
    WinLevel(game);
    ASSERT_TRUE(game.Within(10, [&] { return PageOpen(game); }));
    const int best = Page(game)["bestIndex"].get<int>();
    EXPECT_FALSE(game.Active("UI/ChestsPage/Card/BestPrize/SkinIcon"));
    const json chest = ChestState(game, best);
    EXPECT_TRUE(chest["skinPrize"].is_null());
    const int prize = chest["moneyPrize"].get<int>();
    EXPECT_EQ(prize % 3, 0) << "three times the drawn amount";
    // The drawn amount runs from 500 to 2,999, so the tripled prize lies between 1,500 and 8,997.
    EXPECT_GE(prize, 3 * 500);
    EXPECT_LT(prize, 3 * 3000);
    EXPECT_EQ(game.Text("UI/ChestsPage/Card/BestPrize/MoneyCount"), std::to_string(prize));
    // The other chests hold the plain amount. Their range overlaps the tripled one, so the test
    // checks limits and does not compare chests with each other.
    for (int i = 0; i < kChests; ++i) {
        if (i == best) continue;
        const int money = ChestState(game, i)["moneyPrize"].get<int>();
        EXPECT_GE(money, 500);
        EXPECT_LT(money, 3000);
    }
}

// The skin is the player's the moment its chest opens, before its popup: a game closed right
// then still has it after the restart, on the skins page as an unlocked skin.
TEST_F(Chests, ASkinWonInAChestIsUnlockedAtOnceAndStaysUnlockedAfterARestart) {
    // The skin's name and its ad count are kept outside the block because the second game needs
    // them after the first is gone.
    std::string prizeSkin;
    int adsNeeded = 0;
    {
        Game game(dir.Path(), 5, /*developer=*/true);
        ASSERT_TRUE(game.StartLevel()) << log.All();
        game.Send({{"cmd", "prefs.set"}, {"key", "Keys"}, {"value", 3}});
        WinLevel(game);
        ASSERT_TRUE(game.Within(10, [&] { return PageOpen(game); }));
        const int best = Page(game)["bestIndex"].get<int>();
        const json prize = ChestState(game, best)["skinPrize"];
        ASSERT_TRUE(prize.is_string()) << "a locked skin is the best prize of a fresh game";
        prizeSkin = prize.get<std::string>();
        for (const auto& skin : game.Level().Settings()->DefaultSkins())
            if (skin->Name() == prizeSkin) adsNeeded = skin->AdsForAvailable();
        // A count above 0 shows that the skin was found by name, and that the 0 viewed ads checked
        // next really mean it is locked.
        ASSERT_GT(adsNeeded, 0);
        EXPECT_EQ(game.Int((prizeSkin + "_adsViewed").c_str()), 0);
        ASSERT_TRUE(TapChest(game, best));
        // No time passes between the tap and this check, so the unlock cannot depend on the
        // opening animation.
        EXPECT_EQ(game.Int((prizeSkin + "_adsViewed").c_str()), adsNeeded) << "unlocked as the chest opens";
        EXPECT_FALSE(game.Active("UI/NewSkinPanel")) << "the popup waits for the chest to open";
        EXPECT_EQ(Page(game)["moneyPrizeCount"], 0) << "a skin chest pays no money";
    }  // closed before the popup came

    // The same folder is used again, so this game starts from what the first one saved.
    Game game(dir.Path(), 5, /*developer=*/true);
    ASSERT_TRUE(game.StartLevel()) << log.All();
    ASSERT_TRUE(game.Within(5, [&] { return Object(game, "UI/HUD").value("interactable", false); }));
    ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", "UI/HUD/SkinsButton"}})["ok"]);
    ASSERT_TRUE(game.Active("UI/SkinsPage"));
    bool found = false;
    // The skin may be on any of the six default buttons, so they are searched until one names it.
    for (int i = 1; i <= 6 && !found; ++i) {
        const std::string button = "UI/SkinsPage/Body/DefaultSkins/SkinButton" + std::to_string(i);
        const json state = Component(game, button, "BuySkinButton");
        if (state["skin"] != prizeSkin) continue;
        found = true;
        EXPECT_TRUE(state["available"].get<bool>());
        EXPECT_FALSE(game.Active(button + "/AdBadge"));
        // The label reads as viewed and needed, and both numbers are equal for an unlocked skin.
        EXPECT_EQ(game.Text(button + "/AdsViewed"), std::to_string(adsNeeded) + " / " + std::to_string(adsNeeded));
    }
    // Without this check the test would pass without looking at a button if none carried the skin.
    EXPECT_TRUE(found) << prizeSkin << " has a button on the default tab";
}

}  // namespace

namespace {

class ChestControllerToggle : public testsupport::EngineTest {};

TEST_F(ChestControllerToggle, EachTapFlipsTheStateAndRunsTheActionsOfTheStateItLeaves) {
    auto* chest = engine::GameObject::Create("Lid")->AddComponent<game::ChestController>();
    int opens = 0, closes = 0;
    chest->onOpen.Add([&] { ++opens; });
    chest->onClose.Add([&] { ++closes; });
    // The first toggle closes the chest and so runs the close actions; the second opens it and
    // runs the open ones.
    chest->Toggle();  // starts open
    EXPECT_FALSE(chest->isOpen);
    EXPECT_EQ(closes, 1);
    chest->printDebugInformation = true;
    chest->Toggle();
    EXPECT_TRUE(chest->isOpen);
    EXPECT_EQ(opens, 1);
    const std::string lines = log.All();
    // Closing ran on the first toggle, before printDebugInformation was set, and its action line
    // is expected all the same. The line that names the change of state is expected only for the
    // second toggle.
    EXPECT_NE(lines.find("Chest Lid: Executing close actions"), std::string::npos);
    EXPECT_NE(lines.find("Chest Lid: Toggling chest state from closed to opened and executing actions"), std::string::npos);
    EXPECT_NE(lines.find("Chest Lid: Executing open actions"), std::string::npos);
    EXPECT_EQ(lines.find("from opened to closed"), std::string::npos) << "the first tap was not traced";
}

}  // namespace
