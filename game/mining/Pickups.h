// game/mining/Pickups.h — what the player picks up in the block stack: keys, gems, and the TNT
// charge that a rewarded ad sets off.
//
// Contents: Key, Gem, GemsController, Tnt.
//
// Key: placed in a level template (below its "Keys" container) with a name distinct within that
// template; a tap takes it for good: the data container's Keys rises by one and the key is
// remembered as taken under "level{0}_{1}_KeyUp" (completed levels, key name), so a restart of the
// same level never offers it again.
// Gem: exists only while the remote switch GemsEnabled is on. The controller scatters gems into a
// default level's blocks; a bonus level yields one per broken block, collected by itself. Each gem
// adds 10 to the wallet's GemsCount, which the win turns into money.
// Tnt: flashes white on the current block three times, then breaks up to three blocks at once.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/mining/Effects.h"
#include "uikit/OwnedTween.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

class Block;

// Changes the data container's Keys by `delta` (saturating) and then raises the level manager's
// OnKeysCountChanged; every key pick-up, chest and extra-keys reward goes through it.
void AddKeys(int delta);

class Key final : public engine::Component {
public:
    // ---- Editor fields ----
    float rotateSpeed = 5.0f;  // degrees per second about the vertical axis
    engine::Ref<ParticleEffect> pickUpParticle;

    // Taken for good (the store holds exactly 1); default false.
    bool keyUp() const;
    void SetKeyUp(bool value);
    // "level{0}_{1}_KeyUp" with the completed levels and this key's name.
    std::string KeyUpKey() const;

    void Take();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void Update() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnDestroy() override;

private:
    uikit::OwnedTween<> scaleTweener;
};

class Gem final : public engine::Component {
public:
    static constexpr int kGemValue = 10;

    // ---- Editor fields ----
    engine::Ref<engine::GameObject> gemModel;  // turns on its vertical axis
    engine::Ref<ParticleEffect> idleParticle;
    engine::Ref<ParticleEffect> collectParticle;
    float rotateSpeed = 15.0f;  // degrees per second
    engine::Ref<engine::GameObject> outPoint;  // where a collected gem flies

    void Setup(engine::Transform* target);
    // Counts once: a second call (a double tap, a tap during the flight) does nothing.
    void CollectGem();
    bool Collected() const { return collected; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Update() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnDestroy() override;

private:
    void FlyOut();
    bool collected = false;
    uikit::OwnedTween<> scaleAnim;
    uikit::OwnedTween<> moveAnim;
};

class GemsController final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<Gem> gemTemplate;
    engine::Ref<engine::GameObject> gemsOutPoint;
    engine::Ref<engine::GameObject> gemsOutPointBonusLevel;
    int blocksWithCrystalCount = 10;
    int doubleGemChance = 20;  // percent

    void SpawnGems();
    Gem* InstantiateGem(Block& block);
    void InstantiateGemAndTake(Block& block);

protected:
    void Start() override;
};

class Tnt final : public engine::Component {
public:
    static constexpr int kBlocksPerCharge = 3;

    // ---- Editor fields ----
    engine::Ref<engine::MeshRenderer> whiteBlock;  // the white overlay that flashes
    engine::Ref<ParticleEffect> explosionParticle;
    float fadeDuration = 0.2f;
    int loopsCount = 3;

    // Needs a current block; without one it logs and does nothing.
    void Activate();
    bool IsFlashing() const { return fadeTweener.IsActive(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDestroy() override;

private:
    void Explode();
    uikit::OwnedTween<> fadeTweener;
};

}  // namespace game
