// The sound path from a one-shot to the mixer, with the framework's services as the boot makes
// them, on a headless engine (null audio output that still keeps time).
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "framework/services/TimeManager.h"
#include "support/EngineFixture.h"

using namespace framework;

namespace {

class Sound : public testsupport::EngineTest {
protected:
    Sound() {
        engine::KeyValueStore::SetCurrent(&store);
        engine::TweenManager::SetCurrent(&tweens);
        engine::InstallTweenPhase(*eng, &tweens);
        eng->SetPhaseHook(engine::Phase::Audio, [this] { audio.System().Advance(eng->UnscaledDeltaTime()); });
    }
    ~Sound() override {
        eng.reset();
        engine::TweenManager::SetCurrent(nullptr);
        engine::KeyValueStore::SetCurrent(nullptr);
    }
    void StartServices() {
        engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
        engine::GameObject::Create("JsonManager")->AddComponent<JsonManager>();
        engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
        groups = engine::GameObject::Create("AudioGroupManager")->AddComponent<AudioGroupManager>();
        master = engine::GameObject::Create("AudioSettingsManager")->AddComponent<AudioSettingsManager>();
        streams = engine::GameObject::Create("AudioStreamManager")->AddComponent<AudioStreamManager>();
    }
    static engine::AudioClipPtr Clip(float seconds) {
        return engine::MakeAudioClip("tone", std::vector<float>(static_cast<std::size_t>(48000 * seconds), 0.5f));
    }
    int PooledIdle() { return static_cast<int>(streams->StreamPool()->InactiveCount()); }

    engine::KeyValueStore store;
    engine::TweenManager tweens;
    engine::ScopedAudioSystem audio;
    AudioGroupManager* groups = nullptr;
    AudioSettingsManager* master = nullptr;
    AudioStreamManager* streams = nullptr;
};

TEST_F(Sound, OneShotCombinesOwnMasterAndGroupVolume) {
    StartServices();
    master->Settings().SetVolume(0.5f);
    AudioStream* s = AudioStream::Play(Clip(0.5f), [] {
        AudioStream::PlayOptions o;
        o.volume = 0.7f;
        return o;
    }());
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->Source()->Volume(), 0.35f);
    EXPECT_EQ(s->Group(), groups->DefaultGroup());
    // Setting the master while it plays reaches it at once; the value is persisted.
    master->Settings().SetVolume(1.0f);
    EXPECT_FLOAT_EQ(s->Source()->Volume(), 0.7f);
    EXPECT_FLOAT_EQ(store.GetFloat("AudioMasterVolume"), 1.0f);
}

TEST_F(Sound, PooledStreamsReturnWhenTheirClipEndsAndPauseFreezesThem) {
    StartServices();
    const int idle = PooledIdle();
    AudioClipExtensions::Play(Clip(0.5f), 1.0f, 1.0f);
    AudioClipExtensions::Play(Clip(0.5f), 1.0f, 1.0f);
    EXPECT_EQ(PooledIdle(), idle - 2);
    Frames(10);
    TimeManager::Instance()->SetPaused(true);  // pauses the "Default" group
    Frames(60);
    EXPECT_EQ(PooledIdle(), idle - 2) << "paused sounds neither end nor go back";
    TimeManager::Instance()->SetPaused(false);
    Frames(30);
    EXPECT_EQ(PooledIdle(), idle);
}

// A pooled stream goes back to its pool and out again many times; each time out it follows the
// master's volume and mute at once, also once another master has taken the old one's place.
TEST_F(Sound, PooledStreamsFollowTheMasterAfterEveryReuseAndANewMaster) {
    StartServices();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {  // the master replaced while the streams wait in their pool
            master->Settings().SetVolume(1.0f);
            engine::Destroy(master->gameObject());
            Frames(1);
            master = engine::GameObject::Create("AudioSettingsManager 2")->AddComponent<AudioSettingsManager>();
        }
        std::vector<AudioStream*> playing;
        for (int i = 0; i < 3; ++i) {
            AudioStream::PlayOptions o;
            o.volume = 0.8f;
            playing.push_back(AudioStream::Play(Clip(0.2f), o));
            ASSERT_NE(playing.back(), nullptr);
        }
        master->Settings().SetVolume(0.25f);
        master->Settings().SetMute(round == 1);
        for (AudioStream* s : playing) {
            EXPECT_FLOAT_EQ(s->Source()->Volume(), 0.2f);
            EXPECT_EQ(s->Source()->Mute(), round == 1);
        }
        master->Settings().SetMute(false);
        Frames(30);  // they end and go back to the pool
    }
}

// Pooled streams stay on their own layer and their last group's layer between uses. Each time out
// they hear their own layer and the group they play in (also a different one than last time), and
// once back in the pool nothing from their last group reaches them; a group that is not one of the
// group service's is left when the stream leaves it (it may be gone by the next use).
TEST_F(Sound, PooledStreamsHearTheirLayersAfterEveryReuseAndNoGroupOnceBack) {
    StartServices();
    IAudioGroup* defaults = groups->DefaultGroup();
    IAudioGroup* ambience = groups->GetGroup("Ambience");
    struct Round {
        const char* name;
        bool ownGroup;  // a group made outside the group service
        bool ambience;
    };
    for (const Round& round : {Round{"default", false, false}, Round{"ambience", false, true},
                               Round{"own group", true, false}, Round{"default again", false, false}}) {
        SCOPED_TRACE(round.name);
        auto own = std::make_unique<AudioGroup>("Own");
        IAudioGroup* group = round.ownGroup ? own.get() : round.ambience ? ambience : defaults;
        std::vector<AudioStream*> playing;
        for (int i = 0; i < 3; ++i) {
            AudioStream::PlayOptions o;
            o.volume = 0.8f;
            o.group = group;
            playing.push_back(AudioStream::Play(Clip(0.2f), o));
            ASSERT_NE(playing.back(), nullptr);
            EXPECT_EQ(playing.back()->Group(), group);
        }
        group->Settings().SetVolume(0.5f);
        playing[0]->Settings().SetVolume(0.5f);
        group->Settings().SetMute(true);
        EXPECT_FLOAT_EQ(playing[0]->Source()->Volume(), 0.25f);
        for (AudioStream* s : {playing[1], playing[2]}) EXPECT_FLOAT_EQ(s->Source()->Volume(), 0.4f);
        for (AudioStream* s : playing) EXPECT_TRUE(s->Source()->Mute());
        group->Settings().SetMute(false);
        group->Settings().SetPitch(2.0f);
        for (AudioStream* s : playing) EXPECT_FLOAT_EQ(s->Source()->Pitch(), 2.0f);
        group->Settings().SetPitch(1.0f);
        Frames(30);  // they end and go back to the pool
        ASSERT_EQ(PooledIdle(), 10);
        for (AudioStream* s : playing) {
            EXPECT_EQ(s->Group(), nullptr);
            EXPECT_FLOAT_EQ(s->Source()->Volume(), 1.0f);
            s->Source()->SetMute(true);  // only this stream's own doing may change it now
        }
        group->Settings().SetMute(true);
        group->Settings().SetMute(false);
        group->Settings().SetPause(true);
        group->Settings().SetVolume(0.1f);
        for (AudioStream* s : playing) {
            EXPECT_TRUE(s->Source()->Mute());
            EXPECT_FALSE(s->IsPausedCombined());
            EXPECT_FLOAT_EQ(s->Source()->Volume(), 1.0f);
            s->Source()->SetMute(false);
        }
        group->Settings().SetPause(false);
        group->Settings().SetVolume(1.0f);
    }
}

TEST_F(Sound, OverrideMuteIgnoresTheGroupButNotTheMaster) {
    StartServices();
    AudioStream::PlayOptions o;
    o.loop = true;
    o.overrideGroupFlags = OverrideAudioSettingsFlag::Mute;
    AudioStream* s = AudioStream::Play(Clip(0.2f), o);
    groups->DefaultGroup()->Settings().SetMute(true);
    EXPECT_FALSE(s->Source()->Mute());
    master->Settings().SetMute(true);
    EXPECT_TRUE(s->Source()->Mute());
    EXPECT_EQ(store.GetInt("AudioMasterMuted"), 1);
}

TEST_F(Sound, LayerEventsAndPersistenceRules) {
    StartServices();
    int volumeEvents = 0, muteEvents = 0;
    master->Settings().OnVolumeChanged.Add([&](float) { ++volumeEvents; });
    master->Settings().OnMute.Add([&](bool) { ++muteEvents; });
    master->Settings().SetMute(false);  // unchanged: silent, nothing written
    EXPECT_EQ(muteEvents, 0);
    EXPECT_FALSE(store.HasKey("AudioMasterMuted"));
    master->Settings().SetVolume(1.0f);  // unchanged: still announced and written
    EXPECT_EQ(volumeEvents, 1);
    EXPECT_TRUE(store.HasKey("AudioMasterVolume"));

    std::vector<float> written;
    master->Settings().OnVolumeChanged.Add([&](float) { written.push_back(store.GetFloat("AudioMasterVolume")); });
    master->Settings().TweenVolume(0.0f, 0.5f);
    Frames(10);
    master->Settings().TweenVolume(1.0f, 1.0f);  // replaces the first
    Frames(3);
    master->Settings().SetVolume(0.25f);  // stops the tween
    Frames(60);
    EXPECT_FLOAT_EQ(master->Settings().Volume(), 0.25f);
    ASSERT_GT(written.size(), 10u);
    EXPECT_LT(written[5], 1.0f) << "each tween step is persisted";
}

TEST_F(Sound, GroupsAreMadeOnceAndLookUpsTolerateEmptyArguments) {
    StartServices();
    const std::size_t before = groups->GroupCount();
    IAudioGroup* a = groups->GetGroup("Ambience");
    EXPECT_EQ(groups->GetGroup("Ambience"), a);
    EXPECT_EQ(groups->GetGroup(""), nullptr);
    EXPECT_EQ(groups->GroupCount(), before + 1);
    EXPECT_EQ(groups->GetStream(""), nullptr);
    EXPECT_TRUE(groups->GetStreams("").empty());
    EXPECT_FALSE(groups->DefaultGroup()->GetStreams("").has_value());
    AudioStream::PlayOptions o;
    o.id = "rain";
    o.group = a;
    o.loop = true;
    AudioStream* s = AudioStream::Play(Clip(0.2f), o);
    EXPECT_EQ(groups->GetStream("rain"), s);
    EXPECT_EQ(a->GetStreams("rain")->size(), 1u);
    EXPECT_EQ(groups->GetStreamsByClip("tone").size(), 1u);
}

TEST_F(Sound, AudioButtonRestartsInsteadOfLayering) {
    StartServices();
    auto* button = engine::GameObject::Create("Button")->AddComponent<AudioButton>();
    button->_audioClip = Clip(0.5f);
    const int idle = PooledIdle();
    button->Click();
    button->Click();
    EXPECT_EQ(PooledIdle(), idle - 1) << "the first sound went back before the second started";
}

TEST_F(Sound, FootStepWithOneClipAlwaysPicksIt) {
    auto* sfx = engine::GameObject::Create("SFX")->AddComponent<SFXManager>();
    sfx->footSteps = {Clip(0.1f)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sfx->FootStep(), sfx->footSteps[0]);
}

}  // namespace
