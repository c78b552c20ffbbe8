// engine/ui/SafeArea.h — fits an element to the device's safe area (clear of notches and rounded
// corners): its anchors become the safe rectangle as fractions of the screen.
//
// Put it on a full-screen child of the canvas (offsets zero) and build the HUD inside it. The
// anchors are set when the element is created and again whenever the screen size or the safe
// area changes (Screen::Version), so resizing a desktop window or faking a notch takes effect in
// the next layout pass.
#pragma once

#include <cstdint>

#include "engine/ui/UiComponent.h"

namespace engine {

class SafeArea final : public UiComponent {
public:
    SafeArea() : UiComponent(ui_role::kPreLayout) {}
    SafeArea(const SafeArea&) = default;

    void Apply();
    void OnPreLayout() override;

protected:
    void Awake() override { Apply(); }

private:
    std::uint32_t appliedVersion_ = 0;
};

}  // namespace engine
