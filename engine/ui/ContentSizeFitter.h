// engine/ui/ContentSizeFitter.h — sizes an element to its content's preferred size (its text, or
// the row its layout group lays out), on each axis separately.
//
// The fit runs in every layout pass, children before parents, so a counter whose text grows also
// widens the row around it in the same pass. Refresh() fits at once (a counter that just changed
// its text and wants its new width this frame).
#pragma once

#include "engine/ui/UiComponent.h"

namespace engine {

class ContentSizeFitter final : public UiComponent {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    ContentSizeFitter() : UiComponent(ui_role::kFit) {}
    ContentSizeFitter(const ContentSizeFitter&) = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Refresh();
    void OnFitLayout() override { Refresh(); }
};

}  // namespace engine
