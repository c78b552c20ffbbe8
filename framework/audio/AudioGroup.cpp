/*
 * Sorts audio streams into named groups, answers searches within one group or across all, and ties
 * the stored sound settings to the live ones. Groups refer to streams through Ref, so a stream
 * that is gone is skipped in searches. The group manager creates groups on request and owns them.
 * The settings manager applies stored values in its Awake, so the group manager has to be
 * available by then for music and default volumes to load.
 */
#include "framework/audio/AudioGroup.h"

#include "engine/core/GameObject.h"
#include "framework/audio/AudioStream.h"
#include "framework/prefs/DataManager.h"
#include "framework/services/TimeManager.h"

namespace framework {

// ---- AudioGroup ---------------------------------------------------------------------------

void AudioGroup::Add(AudioStream* stream) { _streams.emplace_back(stream); }

bool AudioGroup::Remove(AudioStream* stream) {
    // Entries are compared by Ref id, without resolving them. Only the first match goes: Add does
    // not check for duplicates, so a stream added twice needs two removals.
    const auto id = engine::Ref<AudioStream>(stream).Id();
    for (auto it = _streams.begin(); it != _streams.end(); ++it) {
        if (it->Id() == id) {
            _streams.erase(it);
            return true;
        }
    }
    return false;
}

template <class Match>
std::vector<AudioStream*> AudioGroup::Collect(Match match) const {
    std::vector<AudioStream*> out;
    // Results keep the order of Add. Refs that no longer resolve are passed over but stay in the
    // list until removed.
    for (const auto& ref : _streams)
        if (AudioStream* s = ref.Get(); s && match(*s)) out.push_back(s);
    return out;
}

namespace {
bool clipNamed(const AudioStream& s, std::string_view name) {
    const auto& clip = s.Clip();
    // A stream without a clip matches no name.
    return clip && clip->Name() == name;
}
}  // namespace

AudioStream* AudioGroup::GetStream(std::string_view id) const {
    if (id.empty()) return nullptr;
    auto all = Collect([&](const AudioStream& s) { return s.ID() == id; });
    // With several matches, the stream added first is returned.
    return all.empty() ? nullptr : all.front();
}

AudioStream* AudioGroup::GetStreamByClip(const engine::AudioClipPtr& clip) const {
    if (!clip) return nullptr;
    auto all = Collect([&](const AudioStream& s) { return s.Clip() == clip; });
    return all.empty() ? nullptr : all.front();
}

AudioStream* AudioGroup::GetStreamByClip(std::string_view clipName) const {
    if (clipName.empty()) return nullptr;
    auto all = Collect([&](const AudioStream& s) { return clipNamed(s, clipName); });
    return all.empty() ? nullptr : all.front();
}

std::optional<std::vector<AudioStream*>> AudioGroup::GetStreams(std::string_view id) const {
    // nullopt means the query itself was unusable; a valid id that nothing matches gives an empty
    // list instead.
    if (id.empty()) return std::nullopt;
    return Collect([&](const AudioStream& s) { return s.ID() == id; });
}

std::optional<std::vector<AudioStream*>> AudioGroup::GetStreamsByClip(const engine::AudioClipPtr& clip) const {
    if (!clip) return std::nullopt;
    return Collect([&](const AudioStream& s) { return s.Clip() == clip; });
}

std::optional<std::vector<AudioStream*>> AudioGroup::GetStreamsByClip(std::string_view clipName) const {
    if (clipName.empty()) return std::nullopt;
    return Collect([&](const AudioStream& s) { return clipNamed(s, clipName); });
}

// ---- AudioGroupManager --------------------------------------------------------------------

engine::Ref<AudioGroupManager> AudioGroupManager::instance_;

void AudioGroupManager::Awake() {
    // A second manager switches its object off, asks for its destruction and returns before it
    // subscribes to anything, so the first one stays in charge.
    if (instance_) {
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
    musicGroup_ = GetGroup(Constants::MusicGroupID);
    defaultGroup_ = GetGroup(Constants::DefaultGroupID);
    // The subscription is tried only here, so the time service must already exist for pauses to
    // reach the groups.
    if (auto* time = TimeManager::Instance()) time->OnPauseEvent.Add(this, &AudioGroupManager::OnPause);
}

void AudioGroupManager::OnDestroy() {
    // A duplicate never subscribed in Awake, so it has nothing to remove.
    if (instance_.Get() != this) return;
    if (auto* time = TimeManager::Instance()) time->OnPauseEvent.Remove(this, &AudioGroupManager::OnPause);
}

IAudioGroup* AudioGroupManager::GetGroup(std::string_view id) {
    if (id.empty()) return nullptr;
    for (auto& g : _groups)
        if (g->ID() == id) return g.get();
    // An unknown id creates its group, so a mistyped one yields a new empty group rather than
    // null. Each group is its own heap object, which keeps pointers such as `musicGroup_` valid
    // when the vector grows.
    _groups.push_back(std::make_unique<AudioGroup>(std::string(id)));
    return _groups.back().get();
}

bool AudioGroupManager::Owns(const IAudioGroup* group) const {
    // Compares addresses only and never follows `group`.
    for (const auto& g : _groups)
        if (g.get() == group) return true;
    return false;
}

AudioStream* AudioGroupManager::GetStream(std::string_view id) const {
    if (id.empty()) return nullptr;
    // Groups are asked in the order they were created, and the first one with a match decides.
    for (const auto& g : _groups)
        if (auto* s = g->GetStream(id)) return s;
    return nullptr;
}

AudioStream* AudioGroupManager::GetStreamByClip(const engine::AudioClipPtr& clip) const {
    if (!clip) return nullptr;
    for (const auto& g : _groups)
        if (auto* s = g->GetStreamByClip(clip)) return s;
    return nullptr;
}

AudioStream* AudioGroupManager::GetStreamByClip(std::string_view clipName) const {
    if (clipName.empty()) return nullptr;
    for (const auto& g : _groups)
        if (auto* s = g->GetStreamByClip(clipName)) return s;
    return nullptr;
}

namespace {
template <class Ask>
std::vector<AudioStream*> concat(const std::vector<std::unique_ptr<AudioGroup>>& groups, Ask ask) {
    std::vector<AudioStream*> out;
    // The result follows group order, then the order within each group. A nullopt answer adds
    // nothing, and a stream held by two groups appears twice.
    for (const auto& g : groups)
        if (auto part = ask(*g)) out.insert(out.end(), part->begin(), part->end());
    return out;
}
}  // namespace

std::vector<AudioStream*> AudioGroupManager::GetStreams(std::string_view id) const {
    if (id.empty()) return {};
    return concat(_groups, [&](const AudioGroup& g) { return g.GetStreams(id); });
}

std::vector<AudioStream*> AudioGroupManager::GetStreamsByClip(const engine::AudioClipPtr& clip) const {
    if (!clip) return {};
    return concat(_groups, [&](const AudioGroup& g) { return g.GetStreamsByClip(clip); });
}

std::vector<AudioStream*> AudioGroupManager::GetStreamsByClip(std::string_view clipName) const {
    if (clipName.empty()) return {};
    return concat(_groups, [&](const AudioGroup& g) { return g.GetStreamsByClip(clipName); });
}

// Only the default group is passed on, so a pause does not reach the music group from here.
void AudioGroupManager::OnPause(bool pause) { AudioContainerExtensions::SetPause(DefaultGroup(), pause); }

// ---- AudioSettingsManager -----------------------------------------------------------------

engine::Ref<AudioSettingsManager> AudioSettingsManager::instance_;

void AudioSettingsManager::Awake() {
    // Returning before ApplySettings keeps a duplicate from subscribing a second set of handlers
    // that write to the stored data.
    if (instance_) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
    ApplySettings();
}

void AudioSettingsManager::ApplySettings() {
    DataManager* data = DataManager::Instance();
    if (!data) {
        engine::Log::Error("Audio settings: no data service; the player's sound settings are not loaded.");
        return;
    }
    // Each stored value is applied before its handler is subscribed, so loading writes nothing back.
    auto bind = [data](AudioSettingsLayer& layer, bool (DataContainer::*getMute)() const, void (DataContainer::*setMute)(bool),
                       float (DataContainer::*getVolume)() const, void (DataContainer::*setVolume)(float)) {
        layer.SetMute((data->GetDataContainer().*getMute)());
        // The handler outlives this call, so it captures the setter by value and looks the data
        // service up again on each change instead of holding on to `data`. With the service gone,
        // a change is simply not stored.
        layer.OnMute.Add([setMute](bool v) {
            if (auto* d = DataManager::Instance()) (d->GetDataContainer().*setMute)(v);
        });
        layer.SetVolume((data->GetDataContainer().*getVolume)());
        layer.OnVolumeChanged.Add([setVolume](float v) {
            if (auto* d = DataManager::Instance()) (d->GetDataContainer().*setVolume)(v);
        });
    };
    // The master layer belongs to this manager, so it is bound before the group service is looked
    // up and works even when that is missing.
    bind(_settings, &DataContainer::AudioMasterMuted, &DataContainer::SetAudioMasterMuted, &DataContainer::AudioMasterVolume,
         &DataContainer::SetAudioMasterVolume);
    AudioGroupManager* groups = AudioGroupManager::Instance();
    if (!groups) {
        engine::Log::Error("Audio settings: no group service; music and sound volumes are not loaded.");
        return;
    }
    // Music and default levels live in their groups' own settings, each bound to its own pair of
    // stored values.
    bind(groups->MusicGroup()->Settings(), &DataContainer::AudioMusicMuted, &DataContainer::SetAudioMusicMuted,
         &DataContainer::AudioMusicVolume, &DataContainer::SetAudioMusicVolume);
    bind(groups->DefaultGroup()->Settings(), &DataContainer::AudioDefaultMuted, &DataContainer::SetAudioDefaultMuted,
         &DataContainer::AudioDefaultVolume, &DataContainer::SetAudioDefaultVolume);
}

}  // namespace framework
