// framework/audio/BackgroundMusic.h — a scene's music: one looped clip in the "Music" group.
//
// Before its first frame it starts `clip` looped in the music group unless a stream of that
// clip already plays there (the stream outlives the scene, so a reload does not restart the
// tune). The group's mute and volume, persisted by the audio settings service, apply as to any
// stream. Without the group service nothing plays and the log says so.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace framework {

class AudioStream;

class BackgroundMusic final : public engine::Component {
public:
    static constexpr const char* kStreamId = "BackgroundMusic";

    engine::AudioClipPtr clip;
    float volume = 1.0f;

    // The music stream that plays now, or nullptr.
    static AudioStream* Playing();

protected:
    void Start() override;
};

}  // namespace framework
