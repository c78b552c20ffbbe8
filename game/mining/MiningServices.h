// game/mining/MiningServices.h — small accessors the mining components share: the framework's
// data container, sounds and haptics, each safe to call while a service does not exist (tests,
// tools): a missing service means the value's default or no feedback.
#pragma once

#include "engine/audio/AudioClip.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "framework/haptics/TapticManager.h"
#include "framework/prefs/DataManager.h"

namespace game {

inline framework::DataContainer* Data() {
    framework::DataManager* manager = framework::DataManager::Instance();
    return manager ? &manager->GetDataContainer() : nullptr;
}

// Completed mining levels (0 before the first win, or while no data service exists).
inline int CompletedLevels() {
    const framework::DataContainer* data = Data();
    return data ? data->Level() : 0;
}

inline bool TutorialComplete() {
    const framework::DataContainer* data = Data();
    return data && data->TutorialComplete();
}

// Plays one of the sound registry's clips as a one-shot.
inline void PlaySfx(engine::AudioClipPtr framework::SFXManager::*clip, float volume = 1.0f, float pitch = 1.0f) {
    const framework::SFXManager* sfx = framework::SFXManager::Instance();
    if (sfx && sfx->*clip) framework::AudioClipExtensions::Play(sfx->*clip, volume, pitch);
}

inline void Haptic(framework::TapticType type) { framework::TapticManager::Call(type); }

}  // namespace game
