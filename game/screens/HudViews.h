// game/screens/HudViews.h — the small HUD components that each watch one value of the level or
// the wallet.
//
// Contents: LevelNumberView (the 1-based level number, written once), BlocksCountView and
// MoneyView (wallet values in the short form; MoneyView also floats the exact change, changes in
// quick succession summed into one label),
// ProgressBarView (the block group's destroyed share), KeysCountDisplay (white keys held, grey
// keys missing), GemsCounterView (the wallet's gems while the gems switch is on; hidden otherwise),
// ButtonClickImpact (click sound and a light haptic on a button).
//
// The wallet outlives the scene, so views that listen to it unsubscribe when destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace uikit {
class FloatingText;
class FloatingTextSpawner;
}  // namespace uikit

namespace game {

class LevelNumberView final : public engine::Component {
public:
    std::string format = "{0}";
    engine::Ref<engine::Text> lvlDisplay;

protected:
    void Awake() override;
};

class BlocksCountView final : public engine::Component {
public:
    engine::Ref<engine::Text> textDisplay;
    void UpdateBlocksCountDisplay();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

class ProgressBarView final : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;
    // 0 for an untouched group, 1 for a destroyed one, 0 when the group has no health at all.
    static float Progress(float currentHealth, float totalHealth);

protected:
    void FixedUpdate() override;
};

class MoneyView final : public engine::Component {
public:
    engine::Ref<uikit::FloatingTextSpawner> floatingTextSpawner;
    engine::Ref<engine::Text> textDisplay;
    int prevMoneyCount = 0;
    void UpdateMoneyCountView();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Changes that come while the last label is still on its way join it (its text becomes
    // their sum and it shows fully again), so quick strikes never pile labels into a smear.
    void ShowChange(std::int64_t difference);

    bool subscribed_ = false;
    engine::Ref<uikit::FloatingText> shownChange_;
    std::int64_t shownSum_ = 0;
};

class KeysCountDisplay final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> keyImages;
    void UpdateKeyCountDisplay();

protected:
    void Awake() override;
    void Start() override;
};

class GemsCounterView final : public engine::Component {
public:
    engine::Ref<engine::Text> countDisplay;
    // The object to hide with gems off (the counter's whole badge); defaults to its own object.
    engine::Ref<engine::GameObject> badge;
    void UpdateGamesCountInfo();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

class ButtonClickImpact final : public engine::Component {
public:
    void Play();

protected:
    void Awake() override;
};

}  // namespace game
