/*
 * Moves an element between two anchored positions, once or back and forth without end. Both
 * components look up their rectangle in Awake and again in Play if the handle is still empty, then
 * stop the tween they own, put the element at its first position and start a new tween. Because
 * the running tween is kept in a member, Stop and OnDisable can reach it.
 */
#include "uikit/AnchorMoveAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

namespace {
engine::RectTransform* OwnRect(engine::Component& c, engine::Ref<engine::RectTransform>& cached) {
    // Filling the caller's handle here lets Play work even before Awake has run.
    if (!cached) cached = c.gameObject()->GetComponent<engine::RectTransform>();
    if (!cached) engine::Log::Errorf("'{}' has no screen rectangle to move.", c.gameObject()->Name());
    return cached.Get();
}
}  // namespace

// ---- AnchorMoveAnimation ------------------------------------------------------------------------

void AnchorMoveAnimation::Awake() { _rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void AnchorMoveAnimation::Play(AnimationDirection direction) {
    engine::RectTransform* rect = OwnRect(*this, _rectTransform);
    if (!rect) return;
    Stop();
    const bool forward = direction == AnimationDirection::StartToEnd;
    // The jump makes the move cover the full distance, wherever an earlier one was stopped.
    rect->SetAnchoredPosition(forward ? _startPos : _endPos);
    _moveTween = MoveAnchored(*rect, forward ? _endPos : _startPos, _duration).SetEase(_ease);
}

void AnchorMoveAnimation::Stop() { _moveTween.Stop(); }

// ---- LoopedAnchorAnimation ----------------------------------------------------------------------

void LoopedAnchorAnimation::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void LoopedAnchorAnimation::OnEnable() {
    if (playOnEnable) Play();
}

void LoopedAnchorAnimation::Play() {
    engine::RectTransform* rect = OwnRect(*this, rectTransform);
    if (!rect) return;
    Stop();
    rect->SetAnchoredPosition(startPos);
    // The second leg ends at startPos, where the first begins, so the repeat shows no jump.
    seq = engine::tween::NewSequence()
              .Append(MoveAnchored(*rect, endPos, duration).SetEase(ease))
              .Append(MoveAnchored(*rect, startPos, duration).SetEase(ease))
              .SetLoops(-1)
              .SetLink(gameObject());
}

void LoopedAnchorAnimation::Stop() { seq.Stop(); }

}  // namespace uikit
