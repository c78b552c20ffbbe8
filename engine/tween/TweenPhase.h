// engine/tween/TweenPhase.h — plugs tween stepping into the engine's frame loop.
#pragma once

namespace engine {

class Engine;
class TweenManager;

// Sets the engine's Tweens phase hook: every frame steps `manager` (TweenManager::Current() at that
// moment when null) by the frame's scaled and unscaled times. Replaces any earlier Tweens hook.
void InstallTweenPhase(Engine& engine, TweenManager* manager = nullptr);

}  // namespace engine
