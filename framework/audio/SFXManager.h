// framework/audio/SFXManager.h — the game's registry of sound clips (filled by the content layer),
// the footstep player and the click-sound button.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace framework {

class AudioStream;

class SFXManager : public engine::Component {
public:
    static SFXManager* Instance() { return instance_.Get(); }

    engine::AudioClipPtr WinClip, HitClip, BlockBreakClip, BuyToolClip, TakeTool, SuccessfulMergeClip,
        MultiplierClip, MultiplierSelectedClip, ChestOpenClip, PickUpKeyClip, TakeMoneyClip, TakeGemClip,
        ButtonClip, PutBlock, GiveMoney, Confetti;
    std::vector<engine::AudioClipPtr> footSteps;

    // One of the footsteps, uniformly at random; none when the list is empty.
    engine::AudioClipPtr FootStep() const;

protected:
    void Awake() override;

private:
    static engine::Ref<SFXManager> instance_;
};

// On a walking character (next to its animator): the walk animation's "Step" events call OnStep.
class StepsSounds : public engine::Component, public engine::AnimationEventReceiver {
public:
    void OnStep();
    void OnAnimationEvent(const engine::AnimationEvent& e) override {
        if (e.name == "Step") OnStep();
    }
};

// A click restarts the button's sound instead of layering a second copy.
class AudioButton : public engine::Component {
public:
    engine::AudioClipPtr _audioClip;
    void Click();
    void OnPointerClick(engine::PointerEventData&) override { Click(); }

private:
    engine::Ref<AudioStream> _buttonStream;
};

}  // namespace framework
