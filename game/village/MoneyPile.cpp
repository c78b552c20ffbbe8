/*
 * Three parts share one wallet and one key-value store here. A pile turns the time since it was
 * last emptied into an amount when it starts, shows it as a number and as visible bill models, and
 * on a player's touch sends those models flying, pays the wallet and stores a new time. A purchase
 * point works the other way: while the player stays in its zone, a routine moves money from the
 * wallet into a stored remaining cost and throws a bill model for each portion. Locked and
 * unlocked states are derived from that stored cost, so they survive a restart without a flag of
 * their own.
 */
#include "game/village/MoneyPile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldText.h"
#include "framework/prefs/StoredNumbers.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

namespace {

// Kept as a double so that dividing a tick difference by it gives fractional minutes.
constexpr double kTicksPerMinute = 60.0 * static_cast<double>(engine::kTicksPerSecond);

// Storing and reading the taking time both go through this function, so the difference is between
// two readings of the same clock.
engine::WallTicks LocalNow() { return engine::Engine::Current().Clock().LocalNow(); }

glm::quat RandomRotation() {
    const glm::vec3 axis = engine::Random::OnUnitSphere();
    return glm::angleAxis(glm::radians(engine::Random::Range(0.0f, 360.0f)), axis);
}

// The stored ticks: digits only, a non-negative 64-bit value; anything else reads as absent.
std::optional<engine::WallTicks> ParseTicks(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Checked before from_chars because that call accepts a leading minus and stops quietly at the
    // first character that is not a digit.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    engine::WallTicks value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With digits only, what can still fail is a number too large for the type, which from_chars
    // reports as an error instead of wrapping.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- Cash --------------------------------------------------------------------------------------

void Cash::Finish(bool destroy) {
    // The pile passes false, because its models are switched on again at a later filling; a
    // purchase point passes true, because it instantiates a new model for each portion.
    if (destroy)
        engine::Destroy(gameObject());
    else
        gameObject()->SetActive(false);
}

void Cash::JumpToStaticTarget(engine::GameObject& target, bool destroyOnComplete) {
    // A jump still in progress is stopped first, otherwise two sequences would write position and
    // scale in the same frames.
    jumpSequence.Stop();
    // The callbacks run in later frames, so they hold Refs and check them at each use instead of
    // capturing this.
    engine::Ref<engine::GameObject> self(gameObject());
    engine::Ref<Cash> cash(this);
    auto get = [self] { return self ? self->transform().Position() : glm::vec3(0.0f); };
    auto setPosition = [self](glm::vec3 p) {
        if (engine::GameObject* o = self.Get()) o->transform().SetPosition(p);
    };
    auto setScale = [self](glm::vec3 s) {
        if (engine::GameObject* o = self.Get()) o->transform().SetLocalScale(s);
    };
    const glm::vec3 startScale = transform().LocalScale();
    engine::Sequence sequence = engine::tween::NewSequence();
    // The target's position is read once, here; a target that moves afterwards is not followed.
    // MoveRoutine is the variant that tracks it.
    sequence.Append(engine::tween::Jump(get, setPosition, target.transform().Position(), 1.5f, 1, moveDuration));
    // Inserted at time 0 rather than appended, so the model shrinks during the jump and not after
    // it.
    sequence.Insert(0.0f, engine::tween::FromTo(setScale, startScale, glm::vec3(0.1f), moveDuration).SetEase(engine::Ease::InExpo));
    sequence.SetLink(gameObject());
    sequence.SetOnComplete([cash, destroyOnComplete] {
        if (Cash* c = cash.Get()) c->Finish(destroyOnComplete);
    });
    jumpSequence = sequence;
}

void Cash::MoveToDynamicTarget(engine::GameObject& target, bool destroyOnComplete, float delay) {
    StartRoutine(MoveRoutine(engine::Ref<engine::GameObject>(&target), destroyOnComplete, delay));
}

engine::Routine Cash::MoveRoutine(engine::Ref<engine::GameObject> target, bool destroyOnComplete, float delay) {
    co_await engine::WaitSeconds{delay};
    // Start position and rotation are read after the delay, so the flight begins wherever the
    // model is by then.
    const glm::vec3 start = transform().Position();
    const glm::quat startRotation = transform().Rotation();
    const glm::quat endRotation = RandomRotation();
    float progress = 0.0f;
    while (true) {
        engine::GameObject* goal = target.Get();
        if (!goal) break;  // the target is gone: end where the model is
        // The target's position is read anew each frame, so the path bends after a walking player.
        // The lift of 1 is constant, not an arc: from x = 0 to x = 10 at progress 0.5, the model
        // is at x = 5 and one unit above the line.
        const glm::vec3 position =
            start + (goal->transform().Position() - start) * std::clamp(progress, 0.0f, 1.0f) + glm::vec3(0.0f, 1.0f, 0.0f);
        transform().SetPosition(position);
        // A quaternion and its negation are the same rotation; flipping the end when the dot
        // product is negative makes the blend take the shorter way. The linear blend loses unit
        // length, hence the normalize.
        transform().SetRotation(glm::normalize(glm::lerp(startRotation, glm::dot(startRotation, endRotation) < 0.0f ? -endRotation : endRotation,
                                                         std::clamp(progress, 0.0f, 1.0f))));
        // The lower bound keeps a zero moveDuration from dividing by zero; such a flight ends
        // after its first step. At 0.5 s and frames of 0.02 s each step adds 0.04.
        progress += engine::Time::DeltaTime() / std::max(moveDuration, 1e-4f);
        if (progress >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    Finish(destroyOnComplete);
}

void Cash::OnDestroy() { jumpSequence.Stop(); }

// ---- PileOfMoney -------------------------------------------------------------------------------

std::string PileOfMoney::LastTakingKey() const {
    // The object names are part of the save key, so renaming the building or the pile orphans its
    // stored time. A building "Mill" with a pile "Pile" gives "Mill_Pile_lastMoneyTakingTime".
    const Building* b = building.Get();
    return (b ? b->gameObject()->Name() : std::string()) + "_" + gameObject()->Name() + "_lastMoneyTakingTime";
}

void PileOfMoney::GetCashModels() {
    std::vector<Cash*> found;
    gameObject()->GetComponentsInChildren(found, true);
    cashModels.assign(found.begin(), found.end());
}

void PileOfMoney::Start() {
    HideIfBuildingNotComplete::Start();
    // An unfinished building earns nothing; its counting starts with the time that
    // OnBuildingCompleted stores.
    if (const Building* b = building.Get(); b && b->BuildingCompleted()) UpdateOfflineEarning();
}

void PileOfMoney::UpdateOfflineEarning() {
    const engine::WallTicks now = LocalNow();
    // Starting from now means that a missing or unreadable time yields an elapsed time of zero,
    // and so an empty pile.
    engine::WallTicks last = now;
    const std::string key = LastTakingKey();
    engine::KeyValueStore& store = engine::KeyValueStore::Current();
    if (store.HasKey(key)) {
        if (auto parsed = ParseTicks(store.GetString(key)))
            last = *parsed;
        else
            engine::Log::Warningf("PileOfMoney '{}': the stored time under '{}' is not a tick count; counting from now.",
                                  gameObject()->Name(), key);
    }
    const double minutes = static_cast<double>(now - last) / kTicksPerMinute;
    // A stored time in the future (the clock was set back) gives an empty pile, never a debt,
    // and a pile left for ages saturates instead of wrapping.
    const double amount = std::clamp(minutes * static_cast<double>(moneyPerMinute), 0.0,
                                     static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    // Fractions are dropped: 90 minutes at 4 per minute give 360, while 10 seconds give 0.67 and
    // so 0. The clamp above keeps the value within int range, which the cast needs.
    moneyCount = static_cast<int>(std::trunc(amount));
    ShowAmount(moneyCount);
    // maxMoneyCount limits only how full the pile looks, not what it pays: 12000 against 10000
    // shows every model and still pays 12000. A maximum of zero or less counts as full and avoids
    // the division.
    UpdateCashModelsFilling(maxMoneyCount > 0.0f ? std::clamp(static_cast<float>(moneyCount) / maxMoneyCount, 0.0f, 1.0f) : 1.0f);
}

void PileOfMoney::UpdateCashModelsFilling(float pileFilling) {
    const float f = std::isnan(pileFilling) ? 0.0f : std::clamp(pileFilling, 0.0f, 1.0f);
    // Rounding up keeps at least one bill visible for any amount above zero: 360 of 10000 is
    // 0.036, times 20 models is 0.72, so one model shows. Only a filling of 0 hides them all.
    const int count = static_cast<int>(std::ceil(f * static_cast<float>(cashModels.size())));
    for (std::size_t i = 0; i < cashModels.size(); ++i)
        if (Cash* cash = cashModels[i].Get()) cash->gameObject()->SetActive(static_cast<int>(i) < count);
}

void PileOfMoney::ShowAmount(int amount) {
    if (engine::WorldText* text = moneyCountDisplay.Get()) text->text = std::to_string(amount);
}

void PileOfMoney::StoreTakingTime() { engine::KeyValueStore::Current().SetString(LastTakingKey(), std::to_string(LocalNow())); }

void PileOfMoney::OnTriggerEnter(engine::Collider& other) {
    // An empty pile leaves the stored time alone. Storing a new one here would throw away the
    // fraction of a coin earned since the last taking.
    if (moneyCount == 0) return;
    if (VillagePlayer* player = FindVillagePlayer(other)) TakeMoney(*player->gameObject());
}

void PileOfMoney::TakeMoney(engine::GameObject& target) {
    for (const auto& ref : cashModels) {
        Cash* cash = ref.Get();
        // Only the models that are showing fly. The random delay of up to 0.2 s staggers them, and
        // false hides them on arrival so that they can be reused.
        if (cash && cash->gameObject()->ActiveInHierarchy())
            cash->MoveToDynamicTarget(target, false, engine::Random::Range(0.0f, 0.2f));
    }
    displayTextTween.Stop();
    engine::Ref<PileOfMoney> self(this);
    // The count-down is only for display. Its start value is taken from moneyCount now, so this
    // must come before the reset to 0 below, as must the payment to the wallet.
    displayTextTween = engine::tween::FromTo(
                           [self](float v) {
                               if (PileOfMoney* p = self.Get()) p->ShowAmount(static_cast<int>(std::trunc(v)));
                           },
                           static_cast<float>(moneyCount), 0.0f, 0.5f)
                           .SetLink(gameObject());
    StoreTakingTime();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddMoney(moneyCount);
    moneyCount = 0;
    Haptic(framework::TapticType::NotificationWarning);
    PlaySfx(&framework::SFXManager::TakeMoneyClip, 0.3f, engine::Random::Range(0.8f, 1.2f));
}

void PileOfMoney::OnBuildingCompleted() {
    HideIfBuildingNotComplete::OnBuildingCompleted();
    // The moment of completion becomes the start of earning; the next Start counts from it.
    StoreTakingTime();
    ShowAmount(0);
    UpdateCashModelsFilling(0.0f);
}

void PileOfMoney::OnDestroy() { displayTextTween.Stop(); }

void PileOfMoney::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["moneyCount"] = moneyCount;
    out["moneyPerMinute"] = moneyPerMinute;
    int shown = 0;
    for (const auto& ref : cashModels)
        if (const Cash* cash = ref.Get(); cash && cash->gameObject()->ActiveSelf()) ++shown;
    out["cashModelsShown"] = shown;
}

// ---- UnlockObjects -----------------------------------------------------------------------------

std::string UnlockObjects::CostKey() const { return gameObject()->Name() + "_Cost"; }

// What is left to pay lies between nothing and the full price; a saved value outside (a damaged
// or edited save) would make the payment or the fill bar overflow.
int UnlockObjects::CurrentCost() const {
    const std::string key = CostKey();
    const engine::KeyValueStore& store = engine::KeyValueStore::Current();
    // A negative defaultCost counts as free, which also keeps the clamp range below in order.
    const int price = std::max(defaultCost, 0);
    if (!store.HasKey(key)) return price;
    return framework::ClampStored(key, store.GetInt(key, defaultCost), 0, price);
}

void UnlockObjects::SetCurrentCost(int value) { engine::KeyValueStore::Current().SetInt(CostKey(), value); }

bool UnlockObjects::canUnlock() const {
    // The level being played is one more than those completed: for a requirement of 5, four
    // completed levels are enough and three are not.
    return CompletedLevels() + 1 >= needLvlForUnlock;
}

bool UnlockObjects::IsTakingMoney() const { return engine::Engine::Current().IsRoutineRunning(payment); }

void UnlockObjects::Awake() {
    // Must come before UpdateUnlockState, which disables this collider when the point is already
    // paid for.
    collider = gameObject()->GetComponent<engine::Collider>();
    UpdateUnlockState();
    UpdateCostView();
    const bool can = canUnlock();
    if (engine::GameObject* o = costCanvas.Get()) o->SetActive(can);
    if (engine::GameObject* o = needLevelCanvas.Get()) o->SetActive(!can);
}

void UnlockObjects::Start() {
    if (engine::WorldText* text = unlockLvlDisplay.Get()) text->text = "Level " + std::to_string(needLvlForUnlock);
}

void UnlockObjects::UpdateUnlockState() {
    // Everything follows from the stored cost, so the same call serves loading and the end of a
    // payment. A point that is already paid raises OnUnlock again on every Awake, so listeners
    // must cope with repeats.
    const int cost = CurrentCost();
    if (engine::GameObject* o = lockedObject.Get()) o->SetActive(cost > 0);
    if (engine::GameObject* o = unlockedObject.Get()) o->SetActive(cost <= 0);
    if (cost <= 0) {
        OnUnlock.Raise();
        if (engine::Collider* c = collider.Get()) c->SetEnabled(false);
    }
}

void UnlockObjects::UpdateCostView() {
    const int cost = CurrentCost();
    if (engine::WorldText* text = costDisplay.Get()) text->text = std::to_string(cost);
    fillTweener.Stop();
    WorldFillBar* bar = fillImage.Get();
    if (!bar) return;
    // The bar shows the share already paid: a price of 200 with 50 left gives 150 / 200 = 0.75. A
    // price of 0 shows a full bar instead of dividing by zero.
    const float target =
        defaultCost != 0 ? std::clamp(static_cast<float>(defaultCost - cost) / static_cast<float>(defaultCost), 0.0f, 1.0f) : 1.0f;
    engine::Ref<WorldFillBar> ref(bar);
    // The getter supplies the bar's present fill, so a tween that replaces a stopped one carries
    // on from where the bar stands.
    fillTweener = engine::tween::Fill([ref] { return ref ? ref->FillAmount() : 0.0f; },
                                      [ref](float v) {
                                          if (WorldFillBar* b = ref.Get()) b->SetFillAmount(v);
                                      },
                                      target, 0.15f)
                      .SetLink(bar);
}

void UnlockObjects::StartInteract(VillagePlayer& player) {
    if (CurrentCost() <= 0 || !canUnlock()) return;
    // Entering again replaces the running payment; two routines at once would charge the wallet
    // twice as fast.
    StopRoutine(payment);
    payment = StartRoutine(TakingMoney(engine::Ref<VillagePlayer>(&player)));
}

void UnlockObjects::StopInteract(VillagePlayer&) {
    // Once the last portion is paid, the routine must stay alive for one more round, because that
    // round calls UpdateUnlockState. Stopping it here would leave the point paid but still locked
    // until the next Awake.
    if (CurrentCost() <= 0) return;
    StopRoutine(payment);
}

engine::Routine UnlockObjects::TakingMoney(engine::Ref<VillagePlayer> player) {
    int portion = 10;
    while (true) {
        PrefsValueManager* wallet = PrefsValueManager::Instance();
        const int money = wallet ? wallet->Money() : 0;
        const int cost = CurrentCost();
        // A missing wallet reads as 0 money and ends here, so the wallet pointer is valid below.
        // Running out of money ends here too, with the remaining cost kept in the store for the
        // next visit.
        if (money <= 0 || cost <= 0) {
            UpdateUnlockState();
            co_return;
        }
        // The portion never exceeds the remaining cost or the wallet, so neither goes negative. A
        // price of 200 is paid as 10, 15, 20, 25, 30, 35, 40 and then 25, the rest, given enough
        // money.
        portion = std::min({portion, cost, money});
        SetCurrentCost(cost - portion);
        wallet->AddMoney(-portion);
        UpdateCostView();
        // If the player object has gone, the payment goes on without the flying bill.
        engine::GameObject* from = player ? player->gameObject() : nullptr;
        if (engine::GameObject* prefab = cashTemplate.Get(); prefab && from) {
            engine::GameObject* model = engine::Instantiate(prefab);
            model->SetActive(true);
            model->transform().SetPosition(from->transform().Position() + glm::vec3(0.0f, 1.5f, 0.0f));
            model->transform().SetRotation(RandomRotation());
            if (Cash* cash = model->GetComponent<Cash>()) cash->JumpToStaticTarget(*gameObject(), true);
        }
        portion += 5;
        PlaySfx(&framework::SFXManager::GiveMoney, 1.0f, 1.0f);
        Haptic(framework::TapticType::ImpactLight);
        co_await engine::WaitSeconds{kPortionInterval};
    }
}

void UnlockObjects::OnDestroy() { fillTweener.Stop(); }

void UnlockObjects::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["currentCost"] = CurrentCost();
    out["defaultCost"] = defaultCost;
    out["needLvlForUnlock"] = needLvlForUnlock;
    out["canUnlock"] = canUnlock();
    out["unlocked"] = IsUnlocked();
    out["takingMoney"] = IsTakingMoney();
}

}  // namespace game
