// The synthesized clips: every registry field has one, each is audible, short, within the peak
// range, and the win fanfare is the loudest; synthesis happens once and is repeatable.
#include "content/audio/SoundSynth.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using content::SoundSynth;

// Takes the absolute value, so a negative swing counts as much as a positive one; a clip without
// samples gives 0.
float Peak(const engine::AudioClip& clip) {
    float peak = 0.0f;
    for (float s : clip.Samples()) peak = std::max(peak, std::abs(s));
    return peak;
}

// Loudness as heard: the strongest 50 ms stretch (a whole clip's average would favour short ones).
float Loudness(const engine::AudioClip& clip) {
    const auto& s = clip.Samples();
    // 2400 frames are 50 ms at 48000 Hz. Samples of all channels share one array, so stereo needs
    // 4800 values; a shorter clip is measured whole.
    const std::size_t window = std::min<std::size_t>(s.size(), 2400u * clip.Channels());
    double best = 0.0;
    // Windows overlap by three quarters, so a burst is not missed by falling across a boundary.
    // Only full windows count: 5000 mono samples are measured from 0, 600, 1200, 1800 and 2400,
    // leaving the last 200 out.
    for (std::size_t start = 0; start + window <= s.size(); start += window / 4) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) sum += static_cast<double>(s[i]) * s[i];
        best = std::max(best, sum / window);
    }
    // Mean squares order the same way as their roots, so one root at the end is enough: a steady
    // 0.5 has mean square 0.25 and loudness 0.5.
    return static_cast<float>(std::sqrt(best));
}

TEST(SoundSynth, EveryRegistryFieldAndExtraHasAClip) {
    const std::set<std::string> expected = {
        "WinClip", "HitClip", "BlockBreakClip", "BuyToolClip", "TakeTool", "SuccessfulMergeClip",
        "MultiplierClip", "MultiplierSelectedClip", "ChestOpenClip", "PickUpKeyClip", "TakeMoneyClip",
        "TakeGemClip", "ButtonClip", "PutBlock", "GiveMoney", "Confetti", "footSteps0", "footSteps1",
        "footSteps2", "footSteps3", "BossHitClip", "BossDieClip", "WheelTickClip", "ErrorClip", "PopClip",
        "WhooshClip"};
    std::set<std::string> names;
    for (const auto& [name, clip] : SoundSynth::AllClips()) {
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->Name(), name);
        names.insert(name);
    }
    // Comparing whole sets catches a missing clip as well as an unexpected one. A repeated name
    // would vanish in the set.
    EXPECT_EQ(names, expected);

    int visited = 0;
    SoundSynth::Clips().ForEach([&](const engine::AudioClipPtr& clip) {
        // A failed ASSERT leaves only this lambda, before the increment, so a null clip also makes
        // the count below fall short.
        ASSERT_TRUE(clip);
        ++visited;
    });
    EXPECT_EQ(visited, static_cast<int>(expected.size()));
    EXPECT_EQ(SoundSynth::Clips().footSteps.size(), 4u);
}

TEST(SoundSynth, ClipsAreAudibleShortAndNoneOutdoesTheWin) {
    const engine::AudioClip& win = *SoundSynth::Clips().WinClip;
    for (const auto& [name, clip] : SoundSynth::AllClips()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(clip->Frequency(), 48000);
        EXPECT_EQ(clip->Channels(), name == "Confetti" ? 2 : 1);
        if (name == "Confetti") {
            EXPECT_LT(clip->Length(), 2.0f);
        } else {
            EXPECT_LT(clip->Length(), 1.0f);
        }
        const float peak = Peak(*clip);
        EXPECT_GE(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(Loudness(*clip), 0.05f);  // real sound, not one stray sample
        // Peak cannot catch a NaN: std::max keeps its first argument when the comparison with NaN
        // is false. Hence every sample is checked here.
        for (float s : clip->Samples()) ASSERT_TRUE(std::isfinite(s));
        // Clips end at silence so stopping at the end never clicks.
        EXPECT_LT(std::abs(clip->Samples().back()), 1e-3f);
        // The win clip is recognised by address, which relies on AllClips and Clips handing out
        // the same object; compared with itself it would fail the strict tests below.
        if (clip.get() != &win) {
            EXPECT_LT(peak, Peak(win));
            EXPECT_LT(Loudness(*clip), Loudness(win));
        }
    }
}

TEST(SoundSynth, IsCachedAndFindsByName) {
    EXPECT_EQ(&SoundSynth::Clips(), &SoundSynth::Clips());
    EXPECT_EQ(SoundSynth::Find("HitClip"), SoundSynth::Clips().HitClip);
    // Compares sample contents, not addresses: two footsteps must really sound different.
    EXPECT_NE(SoundSynth::Clips().footSteps[0]->Samples(), SoundSynth::Clips().footSteps[1]->Samples());

    // The failed lookup below logs an error on purpose, so echo is switched off for it and the
    // former setting put back afterwards.
    bool echo = engine::Log::Echo();
    engine::Log::SetEcho(false);
    int errors = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns.
    int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view) {
        if (level == engine::LogLevel::Error) ++errors;
    });
    EXPECT_EQ(SoundSynth::Find("NoSuchClip"), nullptr);
    engine::Log::RemoveListener(id);
    engine::Log::SetEcho(echo);
    EXPECT_EQ(errors, 1);
}

}  // namespace
