// engine/tween/Tween.h — what game code includes to animate values.
//
//   auto fade = engine::tween::Fade([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.f, 0.25f)
//                   .SetEase(engine::Ease::OutQuad)
//                   .SetLink(g)
//                   .SetOnComplete([g] { g->SetInteractable(true); });
//
// Each function below starts a tween on TweenManager::Current() and takes the same arguments as the
// TweenManager builder of the same name (TweenManager.h documents them). Handles: TweenHandle.h.
// Easing curves: Easing.h.
#pragma once

#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenManager.h"

#include <utility>

namespace engine::tween {

template <class... A>
Tween To(A&&... a) { return TweenManager::Current().To(std::forward<A>(a)...); }
template <class... A>
Tween FromTo(A&&... a) { return TweenManager::Current().FromTo(std::forward<A>(a)...); }
template <class... A>
Tween ToAxis(A&&... a) { return TweenManager::Current().ToAxis(std::forward<A>(a)...); }
template <class... A>
Tween Fade(A&&... a) { return TweenManager::Current().Fade(std::forward<A>(a)...); }
template <class... A>
Tween Fill(A&&... a) { return TweenManager::Current().Fill(std::forward<A>(a)...); }
template <class... A>
Tween ColorAlpha(A&&... a) { return TweenManager::Current().ColorAlpha(std::forward<A>(a)...); }
template <class... A>
Tween Punch(A&&... a) { return TweenManager::Current().Punch(std::forward<A>(a)...); }
template <class... A>
Tween Jump(A&&... a) { return TweenManager::Current().Jump(std::forward<A>(a)...); }
template <class... A>
Tween Path(A&&... a) { return TweenManager::Current().Path(std::forward<A>(a)...); }
template <class... A>
Tween DelayedCall(A&&... a) { return TweenManager::Current().DelayedCall(std::forward<A>(a)...); }
inline Sequence NewSequence() { return TweenManager::Current().NewSequence(); }
inline void KillAll(bool complete = false) { TweenManager::Current().KillAll(complete); }

}  // namespace engine::tween
