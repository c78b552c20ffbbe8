/*
 * Holds one clip registry that outlives scenes, and plays footsteps and button sounds.
 */
#include "framework/audio/SFXManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "framework/audio/AudioStream.h"

namespace framework {

engine::Ref<SFXManager> SFXManager::instance_;

void SFXManager::Awake() {
    if (instance_) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

engine::AudioClipPtr SFXManager::FootStep() const {
    if (footSteps.empty()) return nullptr;
    // The index stays valid because Range leaves out its upper bound for integers: three clips
    // give 0, 1 or 2.
    return footSteps[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(footSteps.size())))];
}

void StepsSounds::OnStep() {
    if (auto* sfx = SFXManager::Instance()) AudioClipExtensions::Play(sfx->FootStep(), 0.1f, engine::Random::Range(0.9f, 1.1f));
}

void AudioButton::Click() {
    // Stopping must come before the new handle is stored, or the old stream's callback would clear
    // the new one.
    if (AudioStream* playing = _buttonStream.Get()) playing->Stop();  // its callbacks clear the handle
    AudioStream* stream = AudioStream::Play(_audioClip);
    if (!stream) return;
    engine::Ref<AudioButton> self(this);
    stream->SetOnComplete([self] {
        if (auto* button = self.Get()) button->_buttonStream.Reset();
    });
    _buttonStream = stream;
}

}  // namespace framework
