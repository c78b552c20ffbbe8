// content/audio/SoundSynth.h — every sound clip of the game, synthesized in code.
//
// One clip per field of the sound registry `SFXManager` (same names), four footstep variants for
// its `footSteps` array, and the extras the screens and the boss use. All are mono 48 kHz except
// the confetti, which is stereo. Short and soft: under a second each except the confetti, peak
// normalised, and nothing louder than the win fanfare. Synthesis is deterministic (its own seeded
// noise, not the game's generator) and runs once, on first use; afterwards the clips are shared.
// With an asset cache installed the samples come from it when it holds them, else they are
// synthesised and stored there (content/cache/GeneratedAssets.h).
#pragma once

#include "engine/audio/AudioClip.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The sound registry's clips; member names follow the registry's fields.
struct SfxClips {
    engine::AudioClipPtr WinClip;                 // level won: a fanfare of four rising notes
    engine::AudioClipPtr HitClip;                 // a tool strikes a block: a dull tock
    engine::AudioClipPtr BlockBreakClip;          // block destroyed: a crunch
    engine::AudioClipPtr BuyToolClip;             // upgrade bought, new skin: a purchase "ka-ching"
    engine::AudioClipPtr TakeTool;                // tool lifted or moved (pitch 0.6 when refused)
    engine::AudioClipPtr SuccessfulMergeClip;     // tools merged: a rising arpeggio
    engine::AudioClipPtr MultiplierClip;          // finish plate reached: a bell, pitched per plate
    engine::AudioClipPtr MultiplierSelectedClip;  // finish plate chosen: two bright bells
    engine::AudioClipPtr ChestOpenClip;           // chest opened: a lid thump and sparkles
    engine::AudioClipPtr PickUpKeyClip;           // key picked up: a metallic jingle
    engine::AudioClipPtr TakeMoneyClip;           // money pile taken: a bright two-note coin chime
    engine::AudioClipPtr TakeGemClip;             // gem collected: a crystal sparkle
    engine::AudioClipPtr ButtonClip;              // any button: a short click
    engine::AudioClipPtr PutBlock;                // building block laid: a soft thud
    engine::AudioClipPtr GiveMoney;               // money paid into an unlock: coins dropping in
    engine::AudioClipPtr Confetti;                // building completed: a pop and crackling confetti
    std::vector<engine::AudioClipPtr> footSteps;  // soft steps, four variants

    // Extras: the boss's own clips and screen feedback.
    engine::AudioClipPtr BossHitClip;   // the waiting boss flashes red: a punchy hit
    engine::AudioClipPtr BossDieClip;   // the boss falls: a falling whomp
    engine::AudioClipPtr WheelTickClip; // reward wheel passes a segment
    engine::AudioClipPtr ErrorClip;     // an action refused: two low falling notes
    engine::AudioClipPtr PopClip;       // something appears: a bubble pop
    engine::AudioClipPtr WhooshClip;    // a panel slides or a thing flies: a swell of air

    // Every clip above, in declaration order (footsteps in array order).
    void ForEach(const std::function<void(const engine::AudioClipPtr&)>& visit) const;
};

class SoundSynth {
public:
    // The clips, made on the first call (thread-safe), the same objects ever after (until
    // ForgetGeneratedAssets, which only tests call).
    static const SfxClips& Clips();
    // The mining scene's background music: a soft loop of four bars (C, Am, F, G at 100 beats a
    // minute, 9.6 s) that starts and ends at silence, so it repeats without a seam; quieter
    // than every effect. Synthesized on the first call, shared afterwards; not in the registry.
    static engine::AudioClipPtr MusicLoop();
    // Every clip by its name ("WinClip", "footSteps0" ...).
    static const std::map<std::string, engine::AudioClipPtr, std::less<>>& AllClips();
    // The named clip, or null with an error in the log.
    static engine::AudioClipPtr Find(std::string_view name);
};

}  // namespace content
