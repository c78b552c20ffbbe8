// sdk/consent/ConsentPanel.h — the consent panel: three check boxes and an accept button that
// can be pressed only while all three are ticked.
//
// `ConsentPanel` is the panel's model and sits on the panel object (shown by activating the
// object). Input reaches it the way a player's taps do: SetBoxTicked / ToggleBox for a check box,
// PressAccept for the button. It raises OnBoxToggled(isOn) for each real change of a box (the
// consent module counts them) and OnAccept when an interactable accept button is pressed.
// `ConsentPanelView`, a component on the same object, draws it; Refresh is called whenever
// something it shows changed and when the panel is shown.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace sdk {

class ConsentPanel;

class ConsentPanelView : public engine::Component {
public:
    virtual void Refresh(const ConsentPanel& panel) = 0;
};

class ConsentPanel : public engine::Component {
public:
    static constexpr int BoxCount = 3;

    std::string title = "Before you play";
    std::string text =
        "Gravelorn is free because it shows ads. We and our partners use data from this device, such as an "
        "advertising identifier, your approximate location and how you play, to show ads, measure them and improve "
        "the game. Please confirm the three points below to continue.";
    std::array<std::string, BoxCount> boxLabels{
        "I am 16 years of age or older.",
        "I have read and accept the Terms of Service.",
        "I accept the Privacy Policy and the use of my data for ads and analytics.",
    };
    std::string acceptLabel = "Accept and play";

    engine::Event<bool> OnBoxToggled;
    engine::Event<> OnAccept;

    // A box outside 0..2 is ignored; setting a box to the state it has changes nothing.
    void SetBoxTicked(int index, bool ticked);
    void ToggleBox(int index);
    bool IsBoxTicked(int index) const;
    int TickedCount() const;

    void SetAcceptInteractable(bool interactable);
    bool IsAcceptInteractable() const { return acceptInteractable_; }
    // True when the press was taken (the button was interactable).
    bool PressAccept();

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override { RefreshView(); }

private:
    void RefreshView();

    std::array<bool, BoxCount> ticked_{};
    bool acceptInteractable_ = false;
};

}  // namespace sdk
