// framework/audio/AudioStream.h — every sound the game makes: one sound source playing one clip,
// with its own settings layer, a group, and the master layer above both.
//
// Streams are pooled by AudioStreamManager. Game code only calls AudioClipExtensions::Play with a
// clip from SFXManager; that takes a stream from the pool, plays it in the "Default" group and
// gives it back once the sound ends.
//
// Combining: volume and pitch are own × master × group, mute and pause are own OR master OR group;
// a stream's override flags drop the group's part of a quantity.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioSettingsLayer.h"
#include "framework/pools/Pool.h"

namespace framework {

class AudioStream final : public engine::Component, public IAudioSettingsContainer {
public:
    using Callback = std::function<void()>;

    AudioStream() = default;
    AudioStream(const AudioStream& other);

    const std::string& ID() const { return _id; }
    void SetID(std::string id) { _id = std::move(id); }
    bool Loop() const;
    void SetLoop(bool loop);
    float Pitch() const;
    const engine::AudioClipPtr& Clip() const;
    void SetClip(engine::AudioClipPtr clip);
    AudioSettingsLayer& Settings() override { return _settings; }
    engine::AudioSource* Source() const { return _source.Get(); }
    IAudioGroup* Group() const { return _group; }
    OverrideAudioSettingsFlag OverrideGroupFlags() const { return _overrideGroupFlags; }
    void SetOverrideGroupFlags(OverrideAudioSettingsFlag flags);
    bool IsPausedCombined() const { return _pause; }

    void Play();
    void Stop();  // stops the source, then runs the completion callbacks
    void SetOnComplete(Callback callback) { _onComplete.push_back(std::move(callback)); }
    void SetGroup(IAudioGroup* group);
    void Reset();
    void InternalUpdate();
    void InvokeComplete();

    void Inspect(nlohmann::json& out) const override;

    // Builds a stream, then plays it once. Discarding an unplayed builder gives a pooled stream back.
    class Builder {
    public:
        explicit Builder(AudioStream* stream);            // resets the stream
        explicit Builder(engine::AudioSource* source);    // a new, unpooled stream on that source
        Builder(Builder&& other) noexcept : _stream(std::exchange(other._stream, nullptr)) {}
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;
        ~Builder() { Dispose(); }

        Builder& SetClip(engine::AudioClipPtr clip);
        Builder& SetLoop(bool loop);
        Builder& SetID(std::string id);
        Builder& SetGroup(IAudioGroup* group);
        Builder& SetVolume(float v);
        Builder& SetMute(bool m);
        Builder& SetPause(bool p);
        Builder& SetPitch(float p);
        Builder& SetOnComplete(Callback callback);
        Builder& SetOverrideGroupFlags(OverrideAudioSettingsFlag flags);
        AudioStream* Play();  // a builder plays once; afterwards it holds nothing
        void Dispose();
        AudioStream* Stream() const { return _stream; }

    private:
        AudioStream* _stream;
    };

    struct PlayOptions {
        engine::AudioSource* source = nullptr;
        std::optional<float> volume;
        IAudioGroup* group = nullptr;
        std::optional<std::string> id;
        std::optional<bool> loop, mute, pause;
        std::optional<float> pitch;
        std::optional<OverrideAudioSettingsFlag> overrideGroupFlags;
        Callback onComplete;
    };
    static AudioStream* Play(engine::AudioClipPtr clip, const PlayOptions& options);
    static AudioStream* Play(engine::AudioClipPtr clip);
    static Builder GetBuilder(engine::AudioSource* source);
    static AudioStream* CreateFromSource(engine::AudioSource* source);

protected:
    void Update() override;
    void OnDisable() override { Reset(); }
    void OnDestroy() override;

private:
    void SubscribeSettings();
    void UnsubscribeSettings();
    void LeaveMaster();
    void LeaveGroupLayer();
    // Own layer and master: quiet while Reset puts the own layer back (it applies all at its end).
    void HandleVolume(float);
    void HandlePitch(float);
    void HandleMute(bool);
    void HandlePause(bool);
    // The group's layer: heard only while that group is this stream's group.
    void HandleGroupVolume(float);
    void HandleGroupPitch(float);
    void HandleGroupMute(bool);
    void HandleGroupPause(bool);
    void ApplyVolume();
    void ApplyPitch();
    void ApplyMute();
    void ApplyPause();
    AudioSettingsLayer* Master() const;
    IAudioGroup* GroupFor(OverrideAudioSettingsFlag flag) const;

    bool _pause = false;
    std::string _id;
    engine::Ref<engine::AudioSource> _source;
    AudioSettingsLayer _settings;
    IAudioGroup* _group = nullptr;
    engine::Ref<engine::Component> groupOwner_;  // groups live in the group service
    OverrideAudioSettingsFlag _overrideGroupFlags = OverrideAudioSettingsFlag::None;
    std::vector<Callback> _onComplete;
    std::vector<Callback> snapshot_;  // InvokeComplete's copy, kept for its capacity
    bool completing_ = false;
    bool quiet_ = false;
    // The layers this stream's handlers are on (at most one subscription per layer). A pooled
    // stream stays on them across its resets: its own layer for good, the master while it is the
    // current one, and the last group service group it was in, unheard while it has no group.
    bool subscribedOwn_ = false;
    AudioSettingsLayer* subscribedMaster_ = nullptr;
    engine::Ref<engine::Component> subscribedMasterOwner_;
    AudioSettingsLayer* subscribedGroup_ = nullptr;
    engine::Ref<engine::Component> subscribedGroupOwner_;
};

// Operations on a stream handle that may be empty ("Stream not found." is logged then).
namespace AudioStreamExtensions {
AudioStream* SetID(AudioStream* stream, std::string id);
AudioStream* SetOverrideGroupFlags(AudioStream* stream, OverrideAudioSettingsFlag flags);
AudioStream* SetOnComplete(AudioStream* stream, AudioStream::Callback callback);
void Stop(AudioStream* stream);
}  // namespace AudioStreamExtensions

// The game's one-shot: plays a clip in the "Default" group at the given volume and pitch.
namespace AudioClipExtensions {
void Play(const engine::AudioClipPtr& clip, float volume = 1.0f, float pitch = 1.0f);
}

class AudioStreamManager : public engine::Component {
public:
    static AudioStreamManager* Instance() { return instance_.Get(); }
    AudioStreamManager() = default;
    AudioStreamManager(const AudioStreamManager&) : Component() {}

    AudioStream::Builder GetStreamBuilder();
    Pool* StreamPool() const { return _audioStreamPool.Get(); }

protected:
    void Awake() override;

private:
    void Init();
    engine::Ref<Pool> _audioStreamPool;
    static engine::Ref<AudioStreamManager> instance_;
};

}  // namespace framework
