/*
 * Plays clips through audio sources and sets each source from the stream's own, master and group
 * layers. A play request goes through a Builder, which holds a pooled stream or a new one on a
 * given source, takes the settings and starts it. From then on layer events lead the handlers to
 * recompute the result, and Update runs the completion callbacks once the source has stopped; for
 * a pooled stream the first of them returns it to the pool. Pointers to groups and shared layers
 * are plain, so a handle to the owning service is checked before they are followed.
 */
#include "framework/audio/AudioStream.h"

#include <limits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/pools/Pool.h"

namespace framework {

// The copy joins no group and takes no callbacks; its subscription flags start out false, matching
// the copied layer, which has no listeners either.
AudioStream::AudioStream(const AudioStream& other)
    : Component(other), _id(other._id), _source(other._source), _settings(other._settings),
      _overrideGroupFlags(other._overrideGroupFlags) {}

bool AudioStream::Loop() const { return _source ? _source->Loop() : false; }
void AudioStream::SetLoop(bool loop) {
    if (auto* s = _source.Get()) s->SetLoop(loop);
}
float AudioStream::Pitch() const { return _source ? _source->Pitch() : 1.0f; }
const engine::AudioClipPtr& AudioStream::Clip() const {
    static const engine::AudioClipPtr none;
    return _source ? _source->Clip() : none;
}
void AudioStream::SetClip(engine::AudioClipPtr clip) {
    if (auto* s = _source.Get()) s->SetClip(std::move(clip));
}

void AudioStream::SetOverrideGroupFlags(OverrideAudioSettingsFlag flags) {
    _overrideGroupFlags = flags;
    InternalUpdate();
}

AudioSettingsLayer* AudioStream::Master() const {
    auto* master = AudioSettingsManager::Instance();
    return master ? &master->Settings() : nullptr;
}

// Gives the group whose layer counts for this quantity, or null when there is none, when the group
// service is gone (the plain _group pointer could then dangle) or when the override flag shuts the
// group out.
IAudioGroup* AudioStream::GroupFor(OverrideAudioSettingsFlag flag) const {
    if (!_group || !groupOwner_ || HasFlag(_overrideGroupFlags, flag)) return nullptr;
    return _group;
}

// ---- Applying the combined layers ---------------------------------------------------------

void AudioStream::ApplyVolume() {
    auto* source = _source.Get();
    if (!source) return;
    // For example, own 0.5, master 0.8 and group 0.5 give 0.2; with the Volume override flag the
    // group is left out and the result is 0.4.
    float v = _settings.Volume();
    if (auto* m = Master()) v *= m->Volume();
    if (auto* g = GroupFor(OverrideAudioSettingsFlag::Volume)) v *= g->Settings().Volume();
    source->SetVolume(v);
}

void AudioStream::ApplyPitch() {
    auto* source = _source.Get();
    if (!source) return;
    float p = _settings.Pitch();
    if (auto* m = Master()) p *= m->Pitch();
    if (auto* g = GroupFor(OverrideAudioSettingsFlag::Pitch)) p *= g->Settings().Pitch();
    source->SetPitch(p);
}

void AudioStream::ApplyMute() {
    auto* source = _source.Get();
    if (!source) return;
    // One muted layer is enough: unmuting the stream leaves it silent while the master or its
    // group is muted.
    bool m = _settings.Mute();
    if (auto* master = Master()) m = m || master->Mute();
    if (auto* g = GroupFor(OverrideAudioSettingsFlag::Mute)) m = m || g->Settings().Mute();
    source->SetMute(m);
}

void AudioStream::ApplyPause() {
    bool p = _settings.Pause();
    if (auto* master = Master()) p = p || master->Pause();
    if (auto* g = GroupFor(OverrideAudioSettingsFlag::Pause)) p = p || g->Settings().Pause();
    // Stored even without a source, because Update reads it to tell a paused stream from a
    // finished one.
    _pause = p;
    if (auto* source = _source.Get()) p ? source->Pause() : source->UnPause();
}

void AudioStream::InternalUpdate() {
    ApplyVolume();
    ApplyMute();
    ApplyPause();
}

// The announced value is ignored, being just one factor of the result; ApplyVolume reads the
// layers again.
void AudioStream::HandleVolume(float) {
    if (!quiet_) ApplyVolume();
}
void AudioStream::HandlePitch(float) {
    if (!quiet_) ApplyPitch();
}
void AudioStream::HandleMute(bool) {
    if (!quiet_) ApplyMute();
}
void AudioStream::HandlePause(bool) {
    if (!quiet_) ApplyPause();
}
// The subscription may outlast the membership (see SetGroup), so an event from the former group
// must not touch a stream that has no group now.
void AudioStream::HandleGroupVolume(float) {
    if (_group) ApplyVolume();
}
void AudioStream::HandleGroupPitch(float) {
    if (_group) ApplyPitch();
}
void AudioStream::HandleGroupMute(bool) {
    if (_group) ApplyMute();
}
void AudioStream::HandleGroupPause(bool) {
    if (_group) ApplyPause();
}

// ---- Subscriptions ------------------------------------------------------------------------
//
// A pooled stream is reset at every return and again when it is taken out, and plays in the same
// group under the same master nearly every time; it stays on their lists instead of leaving and
// joining them again. Every handler reads the layers afresh and sets only this stream's voice, so
// where a stream sits in a list does not matter.

namespace {
using VolumeHandler = void (AudioStream::*)(float);
using SwitchHandler = void (AudioStream::*)(bool);

// The own and master layers get the plain handlers, a group's layer the HandleGroup ones.
// StopListening must be given the same four that were added here.
void Listen(AudioSettingsLayer& layer, AudioStream* s, VolumeHandler volume, VolumeHandler pitch, SwitchHandler mute,
            SwitchHandler pause) {
    layer.OnVolumeChanged.Add(s, volume);
    layer.OnPitchChanged.Add(s, pitch);
    layer.OnMute.Add(s, mute);
    layer.OnPause.Add(s, pause);
}
void StopListening(AudioSettingsLayer& layer, AudioStream* s, VolumeHandler volume, VolumeHandler pitch,
                   SwitchHandler mute, SwitchHandler pause) {
    layer.OnVolumeChanged.Remove(s, volume);
    layer.OnPitchChanged.Remove(s, pitch);
    layer.OnMute.Remove(s, mute);
    layer.OnPause.Remove(s, pause);
}
}  // namespace

void AudioStream::SubscribeSettings() {
    if (!subscribedOwn_) {
        Listen(_settings, this, &AudioStream::HandleVolume, &AudioStream::HandlePitch, &AudioStream::HandleMute,
               &AudioStream::HandlePause);
        subscribedOwn_ = true;
    }
    // A dead owner counts as not subscribed: the remembered layer went with it, so the pointer is
    // replaced without being followed. Without a service nothing is recorded, and the next call
    // tries again.
    if (!subscribedMaster_ || !subscribedMasterOwner_) {
        if (auto* master = AudioSettingsManager::Instance()) {
            Listen(master->Settings(), this, &AudioStream::HandleVolume, &AudioStream::HandlePitch,
                   &AudioStream::HandleMute, &AudioStream::HandlePause);
            subscribedMaster_ = &master->Settings();
            subscribedMasterOwner_ = master;
        }
    }
}

void AudioStream::LeaveMaster() {
    // The layer is part of the service, so it may be touched only while the handle to that service
    // still resolves.
    if (subscribedMaster_ && subscribedMasterOwner_)
        StopListening(*subscribedMaster_, this, &AudioStream::HandleVolume, &AudioStream::HandlePitch,
                      &AudioStream::HandleMute, &AudioStream::HandlePause);
    subscribedMaster_ = nullptr;
    subscribedMasterOwner_.Reset();
}

void AudioStream::LeaveGroupLayer() {
    if (subscribedGroup_ && subscribedGroupOwner_)
        StopListening(*subscribedGroup_, this, &AudioStream::HandleGroupVolume, &AudioStream::HandleGroupPitch,
                      &AudioStream::HandleGroupMute, &AudioStream::HandleGroupPause);
    subscribedGroup_ = nullptr;
    subscribedGroupOwner_.Reset();
}

void AudioStream::UnsubscribeSettings() {
    if (subscribedOwn_)
        StopListening(_settings, this, &AudioStream::HandleVolume, &AudioStream::HandlePitch, &AudioStream::HandleMute,
                      &AudioStream::HandlePause);
    subscribedOwn_ = false;
    LeaveMaster();
    LeaveGroupLayer();
}

namespace {
// The group as the group service's class (final: its exact type is the whole test).
AudioGroup* AsAudioGroup(IAudioGroup* group) {
    // typeid throws std::bad_typeid for a dereferenced null pointer, so callers check the group
    // first.
    return typeid(*group) == typeid(AudioGroup) ? static_cast<AudioGroup*>(group) : nullptr;
}
}  // namespace

// Moves the stream from the old group's list to the new one's, but moves the layer subscription
// only if the layer differs. For example, a pooled stream in "Default" is reset, which clears the
// group and keeps the subscription; its next play in "Default" finds subscribedGroup_ equal to the
// layer and returns without touching the event lists.
void AudioStream::SetGroup(IAudioGroup* group) {
    if (_group && groupOwner_) {
        if (AudioGroup* g = AsAudioGroup(_group)) g->Remove(this);
        // A group of the group service lives as long as the service, so its layer may keep this
        // stream's (unheard) handlers; any other group's layer is left at once.
        auto* service = static_cast<AudioGroupManager*>(groupOwner_.Get());
        if (!service->Owns(_group)) LeaveGroupLayer();
    }
    _group = group;
    // Nothing but a group service is stored here, which is what makes the static_cast above valid.
    // Its life stands in for the group's, so this handle is tested before _group is followed.
    groupOwner_ = group ? AudioGroupManager::Instance() : nullptr;
    if (!_group) return;
    if (AudioGroup* g = AsAudioGroup(_group)) g->Add(this);
    AudioSettingsLayer& layer = _group->Settings();
    // The owner is checked as well, since a new layer could sit at the address of one that died
    // with its service.
    if (subscribedGroup_ == &layer && subscribedGroupOwner_) return;
    LeaveGroupLayer();
    Listen(layer, this, &AudioStream::HandleGroupVolume, &AudioStream::HandleGroupPitch, &AudioStream::HandleGroupMute,
           &AudioStream::HandleGroupPause);
    subscribedGroup_ = &layer;
    subscribedGroupOwner_ = groupOwner_;
}

// ---- Lifecycle ----------------------------------------------------------------------------

void AudioStream::Reset() {
    // The master subscription is kept only while that master is still the current one.
    if (!subscribedMasterOwner_ || subscribedMasterOwner_.Get() != AudioSettingsManager::Instance()) LeaveMaster();
    // Leaves the group before the layers are combined again at the end, so an idle stream takes
    // nothing from it.
    SetGroup(nullptr);
    _pause = false;
    _id.clear();
    // Putting the own layer back announces its values; the handlers wait, as everything they
    // would set is set below.
    quiet_ = true;
    _settings.Reset();
    quiet_ = false;
    _onComplete.clear();
    if (auto* s = _source.Get()) {
        s->SetLoop(false);
        s->SetClip(nullptr);
        s->SetPitch(1.0f);
    }
    _overrideGroupFlags = OverrideAudioSettingsFlag::None;
    SubscribeSettings();
    // Group, own layer and override flags are back at their defaults by now, so this pass sets the
    // source from the master's volume, mute and pause alone.
    InternalUpdate();
}

void AudioStream::Play() {
    if (auto* s = _source.Get()) s->Play();
}

void AudioStream::Stop() {
    // Completion follows at once and empties the list, so the next Update that finds the source
    // silent does not run the same callbacks a second time.
    if (auto* s = _source.Get()) s->Stop();
    InvokeComplete();
}

void AudioStream::InvokeComplete() {
    // Snapshot: the first callback of a pooled stream returns it, which resets it and clears the list.
    // The snapshot reuses a kept vector (a one-shot completes every few frames); a completion
    // started from inside a callback takes a copy instead.
    if (completing_) {
        std::vector<Callback> callbacks = _onComplete;
        for (auto& callback : callbacks)
            if (callback) callback();
        _onComplete.clear();
        return;
    }
    // Marks snapshot_ as in use: a nested assign would destroy the callbacks that the outer loop
    // is still running.
    completing_ = true;
    snapshot_.assign(_onComplete.begin(), _onComplete.end());
    for (auto& callback : snapshot_)
        if (callback) callback();
    _onComplete.clear();
    snapshot_.clear();
    completing_ = false;
}

void AudioStream::Update() {
    auto* source = _source.Get();
    // While the combined pause is on, the stream does not complete here, whatever the source
    // reports. A stream without a source completes at once, and one without callbacks passes
    // through with no effect.
    if (!_pause && (!source || !source->IsPlaying())) InvokeComplete();
}

void AudioStream::OnDestroy() {
    SetGroup(nullptr);
    UnsubscribeSettings();
}

// Volume, pitch and mute are read from the source, so they show what is heard and not the stream's
// own layer.
void AudioStream::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["id"] = _id;
    out["clip"] = Clip() ? Clip()->Name() : std::string{};
    out["group"] = _group && groupOwner_ ? _group->ID() : std::string{};
    out["paused"] = _pause;
    if (auto* s = _source.Get()) {
        out["volume"] = s->Volume();
        out["pitch"] = s->Pitch();
        out["mute"] = s->Mute();
        out["playing"] = s->IsPlaying();
    }
}

AudioStream* AudioStream::CreateFromSource(engine::AudioSource* source) {
    if (!source || !source->gameObject()) return nullptr;
    auto* stream = source->gameObject()->AddComponent<AudioStream>();
    stream->_source = source;
    return stream;
}

AudioStream::Builder AudioStream::GetBuilder(engine::AudioSource* source) { return Builder(source); }

AudioStream* AudioStream::Play(engine::AudioClipPtr clip) { return Play(std::move(clip), PlayOptions{}); }

// Options that hold no value are not passed on, so the stream keeps its defaults for them. A live
// source gets a new stream on its own object, otherwise one comes from the pool; without a pool
// service the call warns and returns null.
AudioStream* AudioStream::Play(engine::AudioClipPtr clip, const PlayOptions& o) {
    std::optional<Builder> builder;
    if (o.source && o.source->IsAlive()) {
        builder.emplace(o.source);
    } else if (auto* manager = AudioStreamManager::Instance()) {
        builder.emplace(manager->GetStreamBuilder());
    } else {
        engine::Log::Warning("No audio stream service: the sound is not played.");
        return nullptr;
    }
    builder->SetClip(std::move(clip));
    if (o.group) builder->SetGroup(o.group);
    if (o.id) builder->SetID(*o.id);
    if (o.loop) builder->SetLoop(*o.loop);
    if (o.volume) builder->SetVolume(*o.volume);
    if (o.mute) builder->SetMute(*o.mute);
    if (o.pause) builder->SetPause(*o.pause);
    if (o.pitch) builder->SetPitch(*o.pitch);
    if (o.overrideGroupFlags) builder->SetOverrideGroupFlags(*o.overrideGroupFlags);
    if (o.onComplete) builder->SetOnComplete(o.onComplete);
    return builder->Play();
}

// ---- Builder ------------------------------------------------------------------------------

AudioStream::Builder::Builder(AudioStream* stream) : _stream(stream) {
    if (_stream) _stream->Reset();
}
AudioStream::Builder::Builder(engine::AudioSource* source) : _stream(CreateFromSource(source)) {}

// Like the other setters, this does nothing on an empty builder, so a chain stays valid when no
// stream could be had, and Play then returns null.
AudioStream::Builder& AudioStream::Builder::SetClip(engine::AudioClipPtr clip) {
    if (_stream) _stream->SetClip(std::move(clip));
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetLoop(bool loop) {
    if (_stream) _stream->SetLoop(loop);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetID(std::string id) {
    if (_stream) _stream->SetID(std::move(id));
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetGroup(IAudioGroup* group) {
    if (_stream) _stream->SetGroup(group);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetVolume(float v) {
    if (_stream) _stream->Settings().SetVolume(v);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetMute(bool m) {
    if (_stream) _stream->Settings().SetMute(m);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetPause(bool p) {
    if (_stream) _stream->Settings().SetPause(p);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetPitch(float p) {
    if (_stream) _stream->Settings().SetPitch(p);
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetOnComplete(Callback callback) {
    if (_stream) _stream->SetOnComplete(std::move(callback));
    return *this;
}
AudioStream::Builder& AudioStream::Builder::SetOverrideGroupFlags(OverrideAudioSettingsFlag flags) {
    if (_stream) _stream->SetOverrideGroupFlags(flags);
    return *this;
}

AudioStream* AudioStream::Builder::Play() {
    // Emptying the builder first keeps its destructor from returning the playing stream to the
    // pool, and makes a second Play return null.
    AudioStream* stream = std::exchange(_stream, nullptr);
    if (!stream) return nullptr;
    if (!stream->Group())
        if (auto* groups = AudioGroupManager::Instance()) stream->SetGroup(groups->DefaultGroup());
    stream->SubscribeSettings();
    stream->Play();
    // Applied after the start, so that a pause set in one of the layers holds the source that was
    // just started.
    stream->InternalUpdate();
    return stream;
}

void AudioStream::Builder::Dispose() {
    AudioStream* stream = std::exchange(_stream, nullptr);
    if (!stream || !stream->IsAlive()) return;
    // Reached only for a stream that was never played. One whose object has no PoolableElement
    // simply stays where it is.
    if (auto* poolable = stream->gameObject()->GetComponent<PoolableElement>()) poolable->Return();
}

// ---- Extensions ---------------------------------------------------------------------------

namespace AudioStreamExtensions {
namespace {
// Unlike the check for containers, this also refuses a stream that is not null but no longer
// alive.
bool present(AudioStream* stream) {
    if (stream && stream->IsAlive()) return true;
    engine::Log::Warning("Stream not found.");
    return false;
}
}  // namespace
AudioStream* SetID(AudioStream* stream, std::string id) {
    if (present(stream)) stream->SetID(std::move(id));
    return stream;
}
AudioStream* SetOverrideGroupFlags(AudioStream* stream, OverrideAudioSettingsFlag flags) {
    if (present(stream)) stream->SetOverrideGroupFlags(flags);
    return stream;
}
AudioStream* SetOnComplete(AudioStream* stream, AudioStream::Callback callback) {
    if (present(stream)) stream->SetOnComplete(std::move(callback));
    return stream;
}
void Stop(AudioStream* stream) {
    if (present(stream)) stream->Stop();
}
}  // namespace AudioStreamExtensions

namespace AudioClipExtensions {
void Play(const engine::AudioClipPtr& clip, float volume, float pitch) {
    // No group is named, so Builder::Play picks the default one. The returned stream is dropped,
    // since a pooled one goes back by its own completion callback.
    AudioStream::PlayOptions options;
    options.volume = volume;
    options.pitch = pitch;
    AudioStream::Play(clip, options);
}
}  // namespace AudioClipExtensions

// ---- AudioStreamManager -------------------------------------------------------------------

engine::Ref<AudioStreamManager> AudioStreamManager::instance_;

void AudioStreamManager::Awake() {
    // A second service destroys its own object and stops before Init, so it makes no pool and the
    // first instance stays registered.
    if (instance_) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
    Init();
}

void AudioStreamManager::Init() {
    // The template lives outside every scene, so it never plays or ticks itself.
    engine::GameObject* prefab = engine::Engine::Current().CreatePrefab("AudioStream_Prefab");
    auto* source = prefab->AddComponent<engine::AudioSource>();
    source->SetSpatialBlend(0.0f);
    source->SetDistanceRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    // Puts a stream on the template beside its source, so that GetStreamBuilder can find one on
    // the objects it takes from the pool.
    AudioStream::CreateFromSource(source);
    Pool* pool = Pool::Create(prefab, 10, "Pool_AudioStreams");
    _audioStreamPool = pool;
    // Init runs once per service, so the pool has to survive scene changes just as the service
    // does.
    if (pool) engine::DontDestroyOnLoad(pool->gameObject());
}

AudioStream::Builder AudioStreamManager::GetStreamBuilder() {
    Pool* pool = _audioStreamPool.Get();
    engine::GameObject* object = pool ? pool->Get() : nullptr;
    AudioStream* stream = object ? object->GetComponent<AudioStream>() : nullptr;
    // The builder resets the stream, callbacks included, so the returning callback is added only
    // afterwards. It then stands first in the list, ahead of those the caller adds.
    AudioStream::Builder builder(stream);
    if (stream) {
        // Plain handles keep the callback small enough to live inside the std::function; a handle
        // that still resolves is the object it was taken from (as for a Ref), so no cast checks.
        const engine::HandleId objectId = object->Handle(), poolId = pool->Handle();
        stream->SetOnComplete([objectId, poolId] {
            auto* p = static_cast<Pool*>(engine::HandleTable::Resolve(poolId));
            auto* o = static_cast<engine::GameObject*>(engine::HandleTable::Resolve(objectId));
            // Both are looked up when the sound ends; if either is gone by then, nothing is
            // returned.
            if (p && o) p->Return(o);
        });
    }
    return builder;
}

}  // namespace framework
