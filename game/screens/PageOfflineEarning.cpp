/*
 * Turns the gap between a stored clock reading and the present into a money offer, shows it in a
 * popup and pays it on a claim. The page's Start evaluates the stored moment before it brings up
 * the keeper, so the absence is measured before the keeper's periodic writes replace that moment.
 * The static isFirstLaunch outlives the page, so a later scene load in the same run does not make
 * a second offer. Both claims pay through PrefsValueManager and then close the page, which makes
 * IsShown false and so blocks another payment.
 */
#include "game/screens/PageOfflineEarning.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

// ---- LastTimeInGame ----------------------------------------------------------------------------

namespace LastTimeInGame {

std::optional<engine::WallTicks> Parse(std::string_view text) {
    // The digit test is stricter than from_chars, which would accept a leading minus, so "-5" is
    // refused here. all_of is true for an empty range, hence the separate check.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    engine::WallTicks value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;  // too big for 64 bits
    return value;
}

std::optional<engine::WallTicks> Read() {
    const engine::KeyValueStore& store = engine::KeyValueStore::Current();
    // A value of another type gives the same nullopt as a missing key; Evaluate tells the two
    // apart with HasKey.
    if (store.TypeOf(PREFS_LAST_TIME_STRING) != engine::StoreValueType::String) return std::nullopt;
    return Parse(store.GetStringView(PREFS_LAST_TIME_STRING));
}

void StoreNow() {
    engine::KeyValueStore::Current().SetString(PREFS_LAST_TIME_STRING, std::to_string(engine::Time::LocalNow()));
}

}  // namespace LastTimeInGame

// ---- LastTimeInGameKeeper ----------------------------------------------------------------------

engine::Ref<LastTimeInGameKeeper> LastTimeInGameKeeper::instance_;

void LastTimeInGameKeeper::Ensure() {
    if (instance_.Get()) return;
    engine::GameObject::Create("LastTimeInGameKeeper")->AddComponent<LastTimeInGameKeeper>();
}

void LastTimeInGameKeeper::Awake() {
    // A second keeper removes itself and returns before it can replace instance_ or be made
    // persistent.
    if (LastTimeInGameKeeper* existing = instance_.Get(); existing && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

void LastTimeInGameKeeper::Start() { StartRoutine(KeepCurrent()); }

engine::Routine LastTimeInGameKeeper::KeepCurrent() {
    for (;;) {
        // The wait comes before the store, so the first periodic write happens 60 seconds after
        // Start, not at once.
        co_await engine::WaitRealSeconds{kStoreIntervalSeconds};
        LastTimeInGame::StoreNow();
    }
}

void LastTimeInGameKeeper::OnApplicationFocus(bool focused) {
    if (!focused) LastTimeInGame::StoreNow();
}

void LastTimeInGameKeeper::OnApplicationPause(bool paused) {
    if (paused) LastTimeInGame::StoreNow();
}

void LastTimeInGameKeeper::OnApplicationQuit() { LastTimeInGame::StoreNow(); }

// ---- PageOfflineEarning ------------------------------------------------------------------------

int PageOfflineEarning::OfferFor(double minutes) const {
    // The negated comparison also sends NaN to 0. With the default settings 4.9 minutes give 0,
    // 7.5 minutes give trunc(37.5) = 37, and 6000 minutes give 30000, which is cut to 25000.
    if (!(minutes >= static_cast<double>(minMinutesCount))) return 0;
    const double offer = std::trunc(minutes * static_cast<double>(moneyPerMinuteOffline));
    // The clamp works on the double because casting a value beyond the int range is undefined.
    // max(0, maxMoney) keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    return static_cast<int>(std::clamp(offer, 0.0, static_cast<double>(std::max(0, maxMoney))));
}

bool PageOfflineEarning::IsShown() const {
    const engine::GameObject* back = bg.Get();
    return gameObject()->ActiveInHierarchy() && back && back->ActiveSelf();
}

void PageOfflineEarning::Start() {
    if (engine::GameObject* back = bg.Get()) back->SetActive(false);
    Evaluate();
    // From here on the moment of leaving is kept current, in this scene and every later one.
    LastTimeInGameKeeper::Ensure();
}

void PageOfflineEarning::Evaluate() {
    const engine::WallTicks now = engine::Time::LocalNow();
    std::optional<engine::WallTicks> last = LastTimeInGame::Read();
    // Logged only for a record that exists but cannot be read; a first run has no key and stays
    // silent.
    if (!last && engine::KeyValueStore::Current().HasKey(LastTimeInGame::PREFS_LAST_TIME_STRING))
        engine::Log::Errorf("Offline earnings: the stored \"{}\" is not a time; it counts as no absence.",
                            LastTimeInGame::PREFS_LAST_TIME_STRING);
    // Using now as the last moment makes the absence zero minutes, which is under the default
    // minimum of 5.
    if (!last) last = now;
    const double minutes = static_cast<double>(now - *last) / static_cast<double>(60 * engine::kTicksPerSecond);
    if (minutes < 0.0 && isFirstLaunch)
        engine::Log::Warningf("Offline earnings: the clock is {:.1f} minutes behind the moment the game was last left; "
                              "nothing is paid.",
                              -minutes);
    // A short or negative absence also uses up this launch's chance, so a later load of the scene
    // cannot turn time spent playing into an offer.
    if (minutes < static_cast<double>(minMinutesCount)) isFirstLaunch = false;
    if (!isFirstLaunch) return;
    isFirstLaunch = false;
    earnedMoney = OfferFor(minutes);
    engine::Log::Infof("Offline earnings: {:.1f} minutes away, {} offered.", minutes, earnedMoney);
    Open();
}

void PageOfflineEarning::Open() {
    if (engine::GameObject* back = bg.Get()) back->SetActive(true);
    if (engine::GameObject* window = popup.Get()) {
        popupScaleTweener.Stop();
        window->transform().SetLocalScale(glm::vec3(0.0f));
        popupScaleTweener = uikit::ScaleTo(*window, glm::vec3(1.0f), 0.35f).SetEase(engine::Ease::OutBack);
    }
    if (engine::Text* text = earnedMoneyDisplay.Get()) text->SetText(std::to_string(earnedMoney));
    if (engine::CanvasGroup* plain = claimButton.Get()) {
        // The plain claim is inactive for the first second and then fades in over 0.3 seconds. It
        // is activated only when the fade starts, so it cannot be tapped during the pause.
        plain->gameObject()->SetActive(false);
        claimButtonSequence.Stop();
        engine::Ref<engine::CanvasGroup> ref(plain);
        claimButtonSequence = engine::tween::NewSequence()
                                  .AppendInterval(1.0f)
                                  .Append(engine::tween::FromTo(
                                              [ref](float a) {
                                                  if (engine::CanvasGroup* g = ref.Get()) g->alpha = a;
                                              },
                                              0.0f, 1.0f, 0.3f)
                                              .SetOnStart([ref] {
                                                  if (engine::CanvasGroup* g = ref.Get()) g->gameObject()->SetActive(true);
                                              }))
                                  .SetLink(gameObject());
    }
}

void PageOfflineEarning::Close() {
    // Moves the stored moment to now, so it no longer covers the absence that was just settled.
    LastTimeInGame::StoreNow();
    gameObject()->SetActive(false);
}

void PageOfflineEarning::Claim() {
    if (!IsShown()) return;
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddMoney(earnedMoney);
    else engine::Log::Error("Offline earnings: no wallet; the claim is not paid.");
    Close();
}

void PageOfflineEarning::Claim3xReward() {
    if (!IsShown()) return;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("Offline earnings: no ads manager; the tripled claim is not offered.");
        return;
    }
    // The ad may report back after the page is destroyed, so the callback holds a handle and not a
    // raw this.
    engine::Ref<PageOfflineEarning> self(this);
    ads->ShowRewardAd(
        [self] {
            PageOfflineEarning* page = self.Get();
            // Checked again after the ad: if the plain claim closed the page meanwhile, paying
            // here would reward the same absence twice.
            if (!page || !page->IsShown()) return;
            // Widened before multiplying, since a large maxMoney could push the tripled offer past
            // int. The default cap of 25000 gives 75000.
            if (PrefsValueManager* wallet = PrefsValueManager::Instance())
                wallet->AddMoney(3 * static_cast<std::int64_t>(page->earnedMoney));
            page->Close();
        },
        AdPlacement::OfflineTripleReward);
}

void PageOfflineEarning::OnDestroy() {
    popupScaleTweener.Stop();
    claimButtonSequence.Stop();
    LastTimeInGame::StoreNow();
}

void PageOfflineEarning::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["shown"] = IsShown();
    out["earnedMoney"] = earnedMoney;
}

}  // namespace game
