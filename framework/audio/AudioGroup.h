// framework/audio/AudioGroup.h — named sets of audio streams with a settings layer each, and the
// group service that always holds "Music" and "Default" (where every sound without a group goes).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "framework/audio/AudioSettingsLayer.h"

namespace framework {

class AudioStream;

// A stream accepts any implementation of this, but AudioStream::SetGroup enters itself only in the
// list of an AudioGroup. With another implementation the stream still follows the settings layer,
// while nothing tells the group which streams it has.
class IAudioGroup : public IAudioSettingsContainer {
public:
    virtual const std::string& ID() const = 0;
    virtual AudioStream* GetStream(std::string_view id) const = 0;
    virtual AudioStream* GetStreamByClip(const engine::AudioClipPtr& clip) const = 0;
    virtual AudioStream* GetStreamByClip(std::string_view clipName) const = 0;
    // An empty argument gives none; otherwise every match in list order (possibly none).
    virtual std::optional<std::vector<AudioStream*>> GetStreams(std::string_view id) const = 0;
    virtual std::optional<std::vector<AudioStream*>> GetStreamsByClip(const engine::AudioClipPtr& clip) const = 0;
    virtual std::optional<std::vector<AudioStream*>> GetStreamsByClip(std::string_view clipName) const = 0;
};

// Membership follows AudioStream::SetGroup, which removes the stream from the old group and adds
// it to the new one; calling Add or Remove directly would leave the stream's own group pointer out
// of step. SetGroup recognises this class by its exact type, which is enough because the class is
// final.
class AudioGroup final : public IAudioGroup {
public:
    explicit AudioGroup(std::string id) : _id(std::move(id)) {}

    const std::string& ID() const override { return _id; }
    void SetID(std::string id) { _id = std::move(id); }
    // Streams remember this layer's address and may stay subscribed after leaving the group, so
    // the layer must keep its place for as long as the group service lives.
    AudioSettingsLayer& Settings() override { return _settings; }

    void Add(AudioStream* stream);
    bool Remove(AudioStream* stream);
    // Counts the list entries as they are, without testing whether the handles still resolve.
    std::size_t StreamCount() const { return _streams.size(); }

    AudioStream* GetStream(std::string_view id) const override;
    AudioStream* GetStreamByClip(const engine::AudioClipPtr& clip) const override;
    AudioStream* GetStreamByClip(std::string_view clipName) const override;
    std::optional<std::vector<AudioStream*>> GetStreams(std::string_view id) const override;
    std::optional<std::vector<AudioStream*>> GetStreamsByClip(const engine::AudioClipPtr& clip) const override;
    std::optional<std::vector<AudioStream*>> GetStreamsByClip(std::string_view clipName) const override;

private:
    template <class Match>
    std::vector<AudioStream*> Collect(Match match) const;

    std::string _id;
    std::vector<engine::Ref<AudioStream>> _streams;
    AudioSettingsLayer _settings;
};

// The plural look-ups return a plain vector, so unlike in IAudioGroup an empty argument cannot be
// told from a search without a match.
class IAudioGroupManager {
public:
    virtual ~IAudioGroupManager() = default;
    virtual IAudioGroup* DefaultGroup() = 0;
    virtual IAudioGroup* MusicGroup() = 0;
    // A non-empty id always yields a group (made on first use); an empty id gives none.
    virtual IAudioGroup* GetGroup(std::string_view id) = 0;
    virtual AudioStream* GetStream(std::string_view id) const = 0;
    virtual AudioStream* GetStreamByClip(const engine::AudioClipPtr& clip) const = 0;
    virtual AudioStream* GetStreamByClip(std::string_view clipName) const = 0;
    virtual std::vector<AudioStream*> GetStreams(std::string_view id) const = 0;
    virtual std::vector<AudioStream*> GetStreamsByClip(const engine::AudioClipPtr& clip) const = 0;
    virtual std::vector<AudioStream*> GetStreamsByClip(std::string_view clipName) const = 0;
};

class AudioGroupManager : public engine::Component, public IAudioGroupManager {
public:
    struct Constants {
        static constexpr const char* MusicGroupID = "Music";
        static constexpr const char* DefaultGroupID = "Default";
    };
    // Null while no service is registered, so callers test it first, as AudioStream does before it
    // takes the default group.
    static AudioGroupManager* Instance() { return instance_.Get(); }

    AudioGroupManager() = default;
    // A copied component starts with no groups and null shortcuts; the unique_ptr list could not
    // be copied in any case.
    AudioGroupManager(const AudioGroupManager&) : Component() {}

    IAudioGroup* DefaultGroup() override { return defaultGroup_; }
    IAudioGroup* MusicGroup() override { return musicGroup_; }
    IAudioGroup* GetGroup(std::string_view id) override;
    AudioStream* GetStream(std::string_view id) const override;
    AudioStream* GetStreamByClip(const engine::AudioClipPtr& clip) const override;
    AudioStream* GetStreamByClip(std::string_view clipName) const override;
    std::vector<AudioStream*> GetStreams(std::string_view id) const override;
    std::vector<AudioStream*> GetStreamsByClip(const engine::AudioClipPtr& clip) const override;
    std::vector<AudioStream*> GetStreamsByClip(std::string_view clipName) const override;
    std::size_t GroupCount() const { return _groups.size(); }
    // One of this service's groups (they live as long as the service).
    bool Owns(const IAudioGroup* group) const;

    // Pausing the game pauses the "Default" group, never the music.
    void OnPause(bool pause);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Each group is allocated on its own, so its address survives growth of the vector; streams
    // hold plain pointers to groups and to their layers.
    std::vector<std::unique_ptr<AudioGroup>> _groups;
    // Null until set, and the getters pass that on: Builder::Play hands a null default group to
    // SetGroup, which leaves the stream without a group.
    IAudioGroup* musicGroup_ = nullptr;
    IAudioGroup* defaultGroup_ = nullptr;
    static engine::Ref<AudioGroupManager> instance_;
};

// The master layer, with the player's volumes and mutes kept in the data container.
class AudioSettingsManager : public engine::Component, public IAudioSettingsContainer {
public:
    // Null without a service; a stream then combines just its own layer and its group's.
    static AudioSettingsManager* Instance() { return instance_.Get(); }
    AudioSettingsManager() = default;
    // The copy's layer starts at the defaults (volume and pitch 1, not muted, not paused) and does
    // not take over the other's values.
    AudioSettingsManager(const AudioSettingsManager&) : Component() {}

    AudioSettingsLayer& Settings() override { return _settings; }
    void ApplySettings();

protected:
    void Awake() override;

private:
    AudioSettingsLayer _settings;
    static engine::Ref<AudioSettingsManager> instance_;
};

}  // namespace framework
