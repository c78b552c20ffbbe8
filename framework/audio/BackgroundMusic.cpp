/*
 * Keeps the music under one fixed stream id in the music group, so a newly loaded scene can find
 * the stream an earlier scene left there.
 */
#include "framework/audio/BackgroundMusic.h"

#include "engine/core/Log.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"

namespace framework {

AudioStream* BackgroundMusic::Playing() {
    AudioGroupManager* groups = AudioGroupManager::Instance();
    IAudioGroup* music = groups ? groups->MusicGroup() : nullptr;
    return music ? music->GetStream(kStreamId) : nullptr;
}

void BackgroundMusic::Start() {
    if (!clip) return;
    AudioGroupManager* groups = AudioGroupManager::Instance();
    IAudioGroup* music = groups ? groups->MusicGroup() : nullptr;
    if (!music) {
        engine::Log::Warning("Background music: no audio group service; the music does not play.");
        return;
    }
    // Only a stream of the same clip ends the start here; with another clip under this id, control
    // goes on to Play.
    if (AudioStream* playing = music->GetStream(kStreamId); playing && playing->Clip() == clip) return;
    AudioStream::Play(clip, {.volume = volume, .group = music, .id = std::string(kStreamId), .loop = true});
}

}  // namespace framework
