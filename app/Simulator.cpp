#include "app/Simulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <fstream>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "content/Scenes.h"
#include "content/boss/BossContent.h"
#include "content/mining/LevelTemplates.h"
#include "content/mining/MinerTemplates.h"
#include "content/mining/MiningArt.h"
#include "content/village/VillageScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "framework/prefs/DataManager.h"
#include "framework/scenes/SceneManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/MiningTapArea.h"
#include "game/mining/LevelHooks.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageWin.h"
#include "game/screens/UIManger.h"
#include "game/screens/UpgradeButton.h"
#include "game/village/Building.h"
#include "game/village/MoneyPile.h"
#include "game/village/VillageMovement.h"
#include "platform/ads/AdNetwork.h"
#include "platform/notifications/LocalNotifications.h"

namespace app {

namespace {

using nlohmann::json;

// What the player's habits press, by path (a first name may sit anywhere in the scene). A habit
// whose button is not in the scene does nothing: that screen is not part of this build yet.
namespace Press {
constexpr const char* PlainClaim = "UI/WinPage/Panel/ClaimButton";
constexpr const char* WheelClaim = "UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton";
constexpr const char* NextLevel = "UI/WinPage/Panel/NextButton";
constexpr const char* BonusStart = "UI/BonusPage/StartButton";
constexpr const char* BuyMiner = "UI/HUD/BuyButton";
constexpr const char* BuySpeed = "UI/HUD/SpeedButton";
constexpr const char* BuyEarning = "UI/HUD/EarningButton";
constexpr std::array<const char*, 2> Boosts{"SpeedBoost/Button", "IncomeBoost/Button"};
constexpr const char* OfflinePlainClaim = "Popup/Claim";
constexpr const char* OfflineTripleClaim = "Popup/ClaimTriple";
constexpr const char* Village = "VillageButton";
constexpr const char* BackToMine = "MineButton";
}  // namespace Press

constexpr const char* kMiningScene = "Level";
constexpr const char* kVillageScene = "VillageLevel";

// A listener that removes itself with its owner.
template <class... Args>
class ScopedListener {
public:
    ScopedListener(engine::Event<Args...>& event, typename engine::Event<Args...>::Handler handler)
        : event_(event), id_(event.Add(std::move(handler))) {}
    ~ScopedListener() { event_.Remove(id_); }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

private:
    engine::Event<Args...>& event_;
    engine::ListenerId id_;
};

struct AdCounts {
    int interstitials = 0;
    int rewarded = 0;
    bool onScreen = false;  // a full-screen ad is up: the player can only watch
};

// The frame loop a simulation needs: the headless picture is never looked at, so nothing is drawn;
// pointer events are routed only in frames that have pointer input (routing lays out every canvas
// first, which is most of an idle frame's cost); and the store is written to disk once a simulated
// second instead of every frame (the game reads its values from memory either way, and no one kills
// a simulated player). None of this changes what the game does.
void useLeanFrames(Runtime& runtime, double frameRate) {
    engine::Engine& e = runtime.Engine();
    e.SetPhaseHook(engine::Phase::Render, {});
    auto events = std::make_shared<engine::EventSystem>();
    e.SetPhaseHook(engine::Phase::PointerEvents, [events, &e] {
        const engine::Input& in = e.GetInput();
        if (in.PointerDown() || in.PointerHeld() || in.PointerUp() || events->IsPointerPressed()) events->Process(e);
    });
    const int framesPerFlush = std::max(1, static_cast<int>(frameRate));
    e.SetPhaseHook(engine::Phase::FrameEnd, [&store = runtime.Store(), framesPerFlush, frame = 0]() mutable {
        if (++frame % framesPerFlush == 0) store.Flush();
    });
}

// Taps an object through the same input a player uses; false when it is not there or not showing.
bool press(Automation& automation, engine::Engine& e, const char* path) {
    engine::GameObject* target = e.Find(path);
    if (!target || !target->ActiveInHierarchy()) return false;
    return automation.Handle({{"cmd", "tap"}, {"path", path}}).value("ok", false);
}

bool waitForScene(engine::Engine& e, std::string_view name, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (e.ActiveScene().Name() == name && (name != kMiningScene || game::LevelManager::Instance())) return true;
        e.Frame();
    }
    return false;
}

std::vector<game::Tool*> filledSlots(game::ToolsController& tools) {
    std::vector<game::Tool*> out;
    for (const auto& slot : tools.Tools())
        if (game::Tool* t = slot.Get(); t && !t->IsEmpty()) out.push_back(t);
    return out;
}

// One merge, the way the player's habit picks it; the double tap on a miner merges it with its twin.
bool mergeOnePair(game::ToolsController& tools, MergeHabit habit) {
    const std::vector<game::Tool*> slots = filledSlots(tools);
    game::Tool* pick = nullptr;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            if (slots[i]->Level() != slots[j]->Level()) continue;
            if (habit == MergeHabit::Greedy) {
                slots[j]->TryMerge();
                return true;
            }
            if (!pick || slots[j]->Level() < pick->Level()) pick = slots[j];
        }
    }
    if (!pick) return false;
    pick->TryMerge();
    return true;
}

std::string minerLevels(game::ToolsController& tools, int& top) {
    std::string out;
    top = 0;
    for (const auto& slot : tools.Tools()) {
        if (!out.empty()) out += ' ';
        game::Tool* t = slot.Get();
        if (t && !t->IsEmpty()) {
            out += std::to_string(t->Level());
            top = std::max(top, t->Level());
        } else {
            out += '-';
        }
    }
    return out;
}

game::UpgradeButton* purchaseButton(engine::Engine& e, const char* path) {
    engine::GameObject* g = e.Find(path);
    return g ? g->GetComponent<game::UpgradeButton>() : nullptr;
}

int money() { return game::PrefsValueManager::Instance() ? game::PrefsValueManager::Instance()->Money() : 0; }

// One cold start of the game: plays levels until the session's minutes are up (checked when a
// level starts) or the run has all its levels.
class Session {
public:
    Session(const Options& options, const SimulationOptions& sim, std::uint64_t playerSeed)
        : runtime_(options), automation_(runtime_), sim_(sim), habits_(sim.profile), playerSeed_(playerSeed) {}

    Runtime& GetRuntime() { return runtime_; }

    // Returns false when the game could not be played on (the reason is in the log).
    bool Play(engine::WallTicks wallStart, bool coldStartAfterAway, int& levelsWon, double playSecondsBefore,
              double awayMinutes, std::ofstream& csv) {
        engine::Engine& e = runtime_.Engine();
        if (engine::SimulatedClock* clock = runtime_.SimulatedClock()) {
            clock->SetStep(1.0 / sim_.frameRate);
            if (coldStartAfterAway) clock->SetUtcNow(wallStart);
        }
        useLeanFrames(runtime_, sim_.frameRate);
        // Interstitials come whether or not the player wants ads; it sits them out to the end.
        automation_.Handle({{"cmd", "ads"}, {"viewer", "watch_to_end"}});
        using AdListener = ScopedListener<platform::AdFormat, const std::string&, const platform::AdInfo&>;
        platform::AdNetwork& network = platform::AdNetwork::Current();
        AdListener displayed(network.OnAdDisplayed, [this](platform::AdFormat format, const std::string&, const platform::AdInfo&) {
            if (format == platform::AdFormat::Banner) return;
            ads_.onScreen = true;
            if (format == platform::AdFormat::Interstitial) ++ads_.interstitials;
            if (format == platform::AdFormat::Rewarded) ++ads_.rewarded;
        });
        AdListener hidden(network.OnAdHidden, [this](platform::AdFormat format, const std::string&, const platform::AdInfo&) {
            if (format != platform::AdFormat::Banner) ads_.onScreen = false;
        });
        runtime_.Start();

        bool first = true;
        while (levelsWon < sim_.levels) {
            if (!waitForScene(e, kMiningScene, static_cast<int>(100 * sim_.frameRate))) {
                engine::Log::Error("Simulation: the mining level never started.");
                return false;
            }
            if (!first && e.RealTime() >= habits_.sessionMinutes * 60.0) return true;  // time to leave
            const AdCounts adsBefore = ads_;  // ads on the way (the village, the offline popup) count too
            if (first) TakeOfflineEarnings();
            // The first visit can come after the first win (the mine shows the way from the second level).
            const int every = habits_.villageEveryLevels;
            if (!first && every > 0 && (levelsWon - 1) % every == 0) VisitVillage();
            LevelRow row;
            if (!PlayLevel(row, adsBefore)) return false;
            row.session = sessionNumber;
            row.awayMinutes = first ? awayMinutes : 0.0;
            row.playMinutes = (playSecondsBefore + e.RealTime()) / 60.0;
            csv << FormatLevelRow(sim_.player, playerSeed_, row) << '\n';
            csv.flush();
            if (sim_.onLevel) sim_.onLevel(row);
            ++levelsWon;
            first = false;
        }
        return true;
    }

    int sessionNumber = 1;

private:
    // Frames to the next tap at a rate, spread so the average rate is exact.
    int FramesToNextTap(double tapsPerSecond) {
        tapClock_ += sim_.frameRate / std::max(0.1, tapsPerSecond);
        const auto frames = static_cast<long long>(std::floor(tapClock_));
        tapClock_ -= static_cast<double>(frames);
        return static_cast<int>(std::max(1LL, frames));
    }

    void TakeOfflineEarnings() {
        engine::Engine& e = runtime_.Engine();
        e.RunFrames(static_cast<int>(sim_.frameRate * 1.5));  // the popup's claim appears after a second
        if (Has(habits_.offers, RewardedOffer::OfflineTriple) && press(automation_, e, Press::OfflineTripleClaim)) return;
        press(automation_, e, Press::OfflinePlainClaim);
    }

    void VisitVillage() {
        engine::Engine& e = runtime_.Engine();
        if (!press(automation_, e, Press::Village)) return;
        if (!waitForScene(e, kVillageScene, static_cast<int>(10 * sim_.frameRate))) return;
        const double leaveAt = e.RealTime() + habits_.villageSeconds;
        while (e.RealTime() < leaveAt) {
            if (RunVillageErrand(leaveAt)) continue;
            // Nothing to do: look around for a while (at least a frame, so the clock moves on).
            e.RunFrames(std::max(1, static_cast<int>(std::min(2.0, leaveAt - e.RealTime()) * sim_.frameRate)));
        }
        if (press(automation_, e, Press::BackToMine) && waitForScene(e, kMiningScene, static_cast<int>(10 * sim_.frameRate)))
            return;
        // No way back that worked (a button missing or covered): the scene change it would make.
        if (framework::ISceneManager* scenes = framework::SceneManager::Instance())
            scenes->ChangeScene(framework::SceneName::Level, true);
    }

    // One errand in the village, the way a player goes about it: take the cash of a pile, pay
    // into a purchase point it may unlock, lay blocks into a building that needs them. It walks
    // there with the joystick and stays while the place takes its money or blocks. False when
    // there is nothing to do (or no way there).
    bool RunVillageErrand(double until) {
        engine::Engine& e = runtime_.Engine();
        std::vector<game::VillagePlayer*> players;
        std::vector<game::PileOfMoney*> piles;
        std::vector<game::UnlockObjects*> points;
        std::vector<game::Building*> buildings;
        for (engine::GameObject* root : e.Roots()) {
            root->GetComponentsInChildren(players);
            root->GetComponentsInChildren(piles);
            root->GetComponentsInChildren(points);
            root->GetComponentsInChildren(buildings);
        }
        if (players.empty()) return false;
        engine::GameObject* target = nullptr;
        std::function<bool()> taking;  // the place is taking from the player (or giving)
        std::function<bool()> done;    // nothing more to do there
        for (game::PileOfMoney* pile : piles) {
            if (!target && pile->IsActiveAndEnabled() && pile->MoneyCount() > 0) {
                target = pile->gameObject();
                engine::Ref<game::PileOfMoney> ref(pile);
                taking = [] { return false; };  // a pile hands all its cash over at once
                done = [ref] { return !ref.Get() || ref.Get()->MoneyCount() == 0; };
            }
        }
        for (game::UnlockObjects* point : points) {
            if (!target && point->IsActiveAndEnabled() && !point->IsUnlocked() && point->canUnlock() && money() > 0) {
                target = point->gameObject();
                engine::Ref<game::UnlockObjects> ref(point);
                taking = [ref] { return ref.Get() && ref.Get()->IsTakingMoney(); };
                done = [ref] { return !ref.Get() || ref.Get()->IsUnlocked() || money() == 0; };
            }
        }
        auto* wallet = game::PrefsValueManager::Instance();
        for (game::Building* building : buildings) {
            if (!target && building->IsActiveAndEnabled() && building->NeedBlocksCount() > 0 && wallet && wallet->BlocksCount() > 0) {
                target = building->gameObject();
                engine::Ref<game::Building> ref(building);
                taking = [ref] { return ref.Get() && ref.Get()->IsBuilding(); };
                done = [ref] {
                    const auto* w = game::PrefsValueManager::Instance();
                    return !ref.Get() || ref.Get()->NeedBlocksCount() == 0 || !w || w->BlocksCount() == 0;
                };
            }
        }
        if (!target) return false;
        engine::Ref<engine::GameObject> goal(target);
        engine::Ref<game::VillagePlayer> walker(players.front());
        engine::Input& in = e.GetInput();
        const int step = std::max(1, static_cast<int>(sim_.frameRate / 4));
        glm::vec3 last = walker->transform().Position();
        int stuck = 0;
        bool reached = false;
        while (e.RealTime() < until && goal.Get() && walker.Get()) {
            if (done()) {
                reached = true;
                break;
            }
            if (taking()) {  // in the place's zone: stand while it takes
                reached = true;
                in.SetVirtualAxis("Horizontal", 0.0f);
                in.SetVirtualAxis("Vertical", 0.0f);
                e.RunFrames(step);
                continue;
            }
            if (reached) break;  // it has taken what it takes
            const glm::vec3 at = walker->transform().Position();
            glm::vec2 to(goal->transform().Position().x - at.x, goal->transform().Position().z - at.z);
            if (glm::length(to) < 0.3f) break;  // standing on it and nothing happens
            to = glm::normalize(to);
            stuck = glm::length(glm::vec2(at.x - last.x, at.z - last.z)) < 0.05f ? stuck + 1 : 0;
            last = at;
            if (stuck >= 8) break;  // something is in the way
            if (stuck >= 2) to = glm::vec2(-to.y, to.x);  // sidestep around it
            in.SetVirtualAxis("Horizontal", to.x);
            in.SetVirtualAxis("Vertical", to.y);
            e.RunFrames(step);
        }
        in.SetVirtualAxis("Horizontal", 0.0f);
        in.SetVirtualAxis("Vertical", 0.0f);
        return reached;
    }

    // The gameplay page's three purchase buttons, found once per level.
    struct PurchaseButtons {
        engine::Ref<game::UpgradeButton> miner, speed, earning;
    };

    PurchaseButtons FindPurchaseButtons() {
        engine::Engine& e = runtime_.Engine();
        return {engine::Ref<game::UpgradeButton>(purchaseButton(e, Press::BuyMiner)),
                engine::Ref<game::UpgradeButton>(purchaseButton(e, Press::BuySpeed)),
                engine::Ref<game::UpgradeButton>(purchaseButton(e, Press::BuyEarning))};
    }

    void Spend(game::ToolsController& tools, const PurchaseButtons& buttons) {
        if (game::UpgradeButton* buy = buttons.miner.Get(); buy && tools.HasEmptyTool()) {
            if (buy->CanUpgrade()) buy->TryUpgrade();
            else TakeUpgradeForAd(*buy);
        }
        if (!habits_.buysUpgrades) return;
        // The cheaper of the two upgrades first; a new miner has priority while a slot is free.
        game::UpgradeButton* speed = buttons.speed.Get();
        game::UpgradeButton* earning = buttons.earning.Get();
        if (speed && earning && earning->GetCost() < speed->GetCost()) std::swap(speed, earning);
        const bool savingForMiner = tools.HasEmptyTool();
        for (game::UpgradeButton* b : {speed, earning}) {
            if (!b) continue;
            if (b->CanUpgrade() && !savingForMiner) b->TryUpgrade();
            else if (!b->CanUpgrade()) TakeUpgradeForAd(*b);
        }
    }

    void TakeUpgradeForAd(game::UpgradeButton& button) {
        if (!Has(habits_.offers, RewardedOffer::UpgradeForAd) || !button.IsOfferingAd()) return;
        const double now = runtime_.Engine().RealTime();
        if (now - lastAdUpgrade_ < habits_.secondsBetweenAdUpgrades) return;
        lastAdUpgrade_ = now;
        button.TryUpgrade();
    }

    void TakeBoosts() {
        if (!Has(habits_.offers, RewardedOffer::Boost)) return;
        for (const char* path : Press::Boosts) press(automation_, runtime_.Engine(), path);
    }

    bool PlayLevel(LevelRow& row, const AdCounts& adsBefore) {
        engine::Engine& e = runtime_.Engine();
        game::LevelManager* level = game::LevelManager::Instance();
        const double start = e.RealTime();
        auto* data = framework::DataManager::Instance();
        row.level = (data ? data->GetDataContainer().Level() : 0) + 1;
        row.bonus = level && level->CurrentLevelType == game::LevelType::Bonus;
        double wonAt = -1.0;
        int rewardedAtWin = 0;
        const PurchaseButtons buttons = FindPurchaseButtons();
        double lastBoostLook = -1e9;
        while (e.RealTime() - start < sim_.maxSecondsPerLevel) {
            level = game::LevelManager::Instance();
            if (!level) break;
            if (ads_.onScreen) {  // nothing to do but watch it out
                e.RunFrames(FramesToNextTap(habits_.tapsPerSecond));
                continue;
            }
            auto* ui = dynamic_cast<game::UIManger*>(level->UI());
            game::ToolsController* tools = level->GetToolsController();
            if (ui && ui->pageWin && ui->pageWin->IsOpen()) {
                if (wonAt < 0) {
                    wonAt = e.RealTime();
                    rewardedAtWin = ads_.rewarded;
                    RecordWin(*level, tools, row);
                }
                ClaimWin(ads_.rewarded > rewardedAtWin, e.RealTime() - wonAt);
                e.RunFrames(FramesToNextTap(habits_.tapsPerSecond));
                if (e.ActiveScene().Name() != kMiningScene || game::LevelManager::Instance() != level) break;
                continue;
            }
            double rate = habits_.tapsPerSecond;
            if (ui && ui->pageBonusLevel && ui->pageBonusLevel->IsOpen()) {
                press(automation_, e, Press::BonusStart);
                game::MiningTapArea::Tap();  // a bonus level is mined by tapping alone
            } else if (ui && ui->pageBoss && ui->pageBoss->IsOpen()) {
                ui->pageBoss->Tap();  // what a tap anywhere on the boss page raises
                rate = habits_.bossTapsPerSecond;
            } else if (tools) {
                Spend(*tools, buttons);
                mergeOnePair(*tools, habits_.merge);
                if (e.RealTime() - lastBoostLook >= 5.0) {
                    lastBoostLook = e.RealTime();
                    TakeBoosts();
                }
                game::MiningTapArea::Tap();  // a tap on the play area
            }
            e.RunFrames(FramesToNextTap(rate));
            if (game::LevelManager::Instance() != level) break;
        }
        const bool finished = wonAt >= 0;
        const bool advanced = game::LevelManager::Instance() != level || e.ActiveScene().Name() != kMiningScene;
        if (!finished || !advanced) {
            const bool wonUnseen = !finished && level && game::LevelManager::Instance() == level && level->IsWon();
            engine::Log::Errorf("Simulation: level {} was {} within {} s.", row.level,
                                finished    ? "won but not left"
                                : wonUnseen ? "won but its win page never opened (a page the player does not know was up)"
                                            : "not won",
                                sim_.maxSecondsPerLevel);
            return false;
        }
        row.seconds = e.RealTime() - start;
        row.walletAfter = money();
        row.interstitials = ads_.interstitials - adsBefore.interstitials;
        row.rewarded = ads_.rewarded - adsBefore.rewarded;
        return true;
    }

    // The win page: a wheel-taker stops the wheel for an ad (the ad may still be loading, so it
    // tries for a while); everyone else, or a wheel-taker left without an ad, claims plainly.
    void ClaimWin(bool rewardedSinceWin, double secondsSinceWin) {
        engine::Engine& e = runtime_.Engine();
        constexpr double kWaitForAd = 8.0;
        const bool wantsWheel = Has(habits_.offers, RewardedOffer::WinWheel) && !rewardedSinceWin && secondsSinceWin < kWaitForAd;
        if (wantsWheel) press(automation_, e, Press::WheelClaim);
        else if (!rewardedSinceWin || secondsSinceWin > 2 * kWaitForAd) press(automation_, e, Press::PlainClaim);
        press(automation_, e, Press::NextLevel);
    }

    static void RecordWin(game::LevelManager& level, game::ToolsController* tools, LevelRow& row) {
        row.moneyAtWin = money();
        row.bossMultiplier = level.BossMultiplier() ? level.BossMultiplier()->multiplier : 1.0f;
        if (tools) row.minerLevels = minerLevels(*tools, row.topMiner);
        if (const game::LevelSettings* s = level.Settings()) {
            row.minerPrice = s->GetCostByBoughtToolCount();
            row.speedPrice = s->GetSpeedUpgradeCost();
            row.earningPrice = s->GetEarningUpgradeCost();
        }
    }

    Runtime runtime_;
    Automation automation_;
    const SimulationOptions& sim_;
    const PlayerProfile& habits_;
    std::uint64_t playerSeed_;
    AdCounts ads_;
    double tapClock_ = 0.0;  // frames owed to the next tap
    double lastAdUpgrade_ = -1e9;
};

// The player's time away after a session: its habit, or less when it answers a reminder that the
// game scheduled on leaving and that is due before the player would have come back anyway.
double MinutesAway(const PlayerProfile& habits, std::uint64_t seed, int session, engine::WallTicks leftAt) {
    double minutes = habits.awayMinutes;
    auto* reminders = dynamic_cast<platform::DesktopLocalNotifications*>(&platform::LocalNotifications::Current());
    if (!reminders || reminders->Pending().empty() || !AnswersReminder(habits, seed, session)) return minutes;
    const double dueIn = static_cast<double>(reminders->Pending().front().fireTime - leftAt) /
                         static_cast<double>(engine::kTicksPerSecond) / 60.0;
    if (dueIn > 0.0 && dueIn < minutes) minutes = dueIn;
    return minutes;
}

}  // namespace

std::string LevelRowHeader() {
    return "player,seed,level,bonus,seconds,play_minutes,session,away_minutes,money_at_win,wallet_after,miner_price,"
           "speed_price,earning_price,miner_levels,top_miner,boss_multiplier,interstitials,rewarded";
}

std::string FormatLevelRow(int player, std::uint64_t seed, const LevelRow& r) {
    return fmt::format("{},{},{},{},{:.2f},{:.3f},{},{:.1f},{},{},{},{},{},{},{},{:.2f},{},{}", player, seed, r.level, r.bonus ? 1 : 0, r.seconds,
                       r.playMinutes, r.session, r.awayMinutes, r.moneyAtWin, r.walletAfter, r.minerPrice, r.speedPrice,
                       r.earningPrice, r.minerLevels, r.topMiner, r.bossMultiplier, r.interstitials, r.rewarded);
}

int RunSimulation(const Options& options, const SimulationOptions& sim) {
    std::ofstream csv(sim.csv);
    if (!csv) {
        engine::Log::Errorf("Simulation: cannot write {}", sim.csv.string());
        return 2;
    }
    csv << LevelRowHeader() << '\n';
    csv.flush();

    const std::uint64_t seed = options.seed.value_or(0);
    int levelsWon = 0;
    double playSeconds = 0.0;
    double awayMinutes = 0.0;
    engine::WallTicks wall = 0;
    for (int session = 1; levelsWon < sim.levels; ++session) {
        Options sessionOptions = options;
        // Each cold start draws its own numbers, fixed by the player's seed.
        sessionOptions.seed = seed + static_cast<std::uint64_t>(session - 1) * 0x9E3779B97F4A7C15ull;
        Session s(sessionOptions, sim, seed);
        s.sessionNumber = session;
        const int before = levelsWon;
        const bool ok = s.Play(wall, session > 1, levelsWon, playSeconds, awayMinutes, csv);
        engine::Engine& e = s.GetRuntime().Engine();
        playSeconds += e.RealTime();
        // Leaving: the app goes to the background and is closed; the wall clock then runs on.
        e.SendApplicationFocus(false);
        e.SendApplicationPause(true);
        e.SendApplicationQuit();
        awayMinutes = MinutesAway(sim.profile, seed, session, e.Clock().LocalNow());
        wall = e.Clock().UtcNow() + static_cast<engine::WallTicks>(awayMinutes * 60.0 * engine::kTicksPerSecond);
        if (!ok) return 1;
        if (levelsWon == before) {
            engine::Log::Error("Simulation: a session ended without a won level.");
            return 1;
        }
    }
    return 0;
}

void WarmUpGeneratedAssets() {
    // Every game makes an HTTP client; the library's process-wide set-up (the TLS tables and
    // all) is done here once, before the warm-up starts its threads, instead of in each player.
    engine::PrepareHttp();
    const content::AssetWarmUp warmUp;  // its end waits for all three
    content::mining::BakeEveryCave();
    content::mining::BakeBlockArt();
    content::mining::BakeMinerLooks();
    content::BakeVillageArt();
    content::BakeBossLooks();
}

}  // namespace app
