// framework/helpers/TweenExtensions.h — stopping a tween only when it is running, the way every
// animated component stops its tween before starting another or when it goes away.
#pragma once

#include "engine/tween/TweenHandle.h"

namespace framework {

// Kills the tween (completing it first when asked) if it is still active and playing; a paused,
// finished, killed or empty handle is left alone. True when it was killed.
// (Playing implies active: one lookup answers both and kills.)
template <class Self>
bool KillIfActiveOrPlaying(const engine::TweenControls<Self>& tween, bool complete) {
    return engine::tween_detail::KillIfPlaying(tween.Id(), complete);
}

// Kills the tween if it is playing (playing implies active).
template <class Self>
bool KillIfPlaying(const engine::TweenControls<Self>& tween, bool complete) {
    return engine::tween_detail::KillIfPlaying(tween.Id(), complete);
}

}  // namespace framework
