// uikit/AnchorMoveAnimation.h — one-shot and endless moves of an element between two anchored
// positions.
//
// AnchorMoveAnimation::Play(StartToEnd) puts the element at the start at once and moves it to the
// end; EndToStart the other way. LoopedAnchorAnimation goes start → end → start without end,
// optionally from the moment it is enabled. Both stop (without finishing) when told or disabled.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class RectTransform;
}

namespace uikit {

enum class AnimationDirection { StartToEnd = 0, EndToStart = 1 };

class AnchorMoveAnimation : public engine::Component {
public:
    glm::vec2 _startPos{0.0f};
    glm::vec2 _endPos{0.0f};
    float _duration = 0.0f;
    engine::Ease _ease = engine::Ease::OutQuad;

    void Play(AnimationDirection direction);
    void Stop();
    const engine::Tween& MoveTween() const { return _moveTween.Get(); }

protected:
    void Awake() override;
    void OnDisable() override { Stop(); }

private:
    engine::Ref<engine::RectTransform> _rectTransform;
    OwnedTween<> _moveTween;
};

class LoopedAnchorAnimation : public engine::Component {
public:
    glm::vec2 startPos{0.0f};
    glm::vec2 endPos{0.0f};
    float duration = 0.0f;
    engine::Ease ease = engine::Ease::OutQuad;
    bool playOnEnable = false;

    void Play();
    void Stop();
    const engine::Sequence& Seq() const { return seq.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { Stop(); }

private:
    engine::Ref<engine::RectTransform> rectTransform;
    OwnedTween<engine::Sequence> seq;
};

}  // namespace uikit
