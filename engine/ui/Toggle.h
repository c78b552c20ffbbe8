// engine/ui/Toggle.h — an on/off control: a tap flips `IsOn` and raises onValueChanged; the
// `graphic` (a tick, a knob) is enabled exactly while it is on.
#pragma once

#include "engine/ui/Button.h"

namespace engine {

class Toggle final : public Selectable {
public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    Event<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool IsOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& e) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;

private:
    void ShowGraphic() const;

    bool isOn_ = false;
};

}  // namespace engine
