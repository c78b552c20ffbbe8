// uikit/Widgets.h — the one small set of element builders every screen is made of, in the look of
// uikit/Theme.h.
//
// Each builder makes a named child of `parent` (a RectTransform object) and returns its main
// component; the caller places it (RectOf(x)->Place(...)) and wires it. Nothing here knows about a
// particular screen. Decorative parts (icons, shapes, labels, badges) are not tap targets, so they
// never swallow a tap meant for the play area or the button under them; backdrops, cards and
// buttons are.
//
//   AddIcon       a sprite                               AddShape   a flat rounded rectangle
//   AddPill       the dark translucent HUD pill          AddLabel   outlined text that fits its box
//   AddBar        a track with a horizontal fill         AddBackdrop the dim that owns the screen
//   AddCard       an opaque modal panel with a rim       AddCardHeader its lighter title band
//   AddButton     a raised button with a caption         AddIconButton a round raised icon button
//   AddBadge      a small coloured tag ("AD", "MAX")   AddTimerRing a radial countdown round a button
//   AddFloatingTexts  a pool of outlined labels that float up and fade (wallet changes, "+1")
//
// Buttons: the object carries the Button and a ButtonLook; children "Lip" (the darker edge under
// the face) and "Face" (the tinted, tapped part) come first, so whatever the caller adds to the
// button afterwards draws on top of the face. ButtonLook keeps the face's colour in step with the
// button's state every frame: its kind's colour, the offer purple while `offerShown` is active (a
// rewarded-ad badge), opaque grey when not interactable — a disabled button reads at a glance
// and never turns see-through.
//
// Contents: RectOf, the builders, ButtonKind, ButtonLook.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "uikit/Theme.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Selectable;
}  // namespace engine

namespace uikit {

class FloatingTextSpawner;

// The RectTransform of a component's object (every builder's result has one).
engine::RectTransform* RectOf(const engine::Component* component);

// A sprite from the UI atlas, tinted `colour`; not a tap target.
engine::Image* AddIcon(engine::GameObject* parent, std::string name, std::string_view sprite,
                       glm::vec4 colour = theme::kText);
// A flat rectangle with rounded corners (radius in canvas units); not a tap target.
engine::Image* AddShape(engine::GameObject* parent, std::string name, glm::vec4 colour, float radius = 0.0f);
// The dark translucent pill the HUD's counters sit on.
engine::Image* AddPill(engine::GameObject* parent, std::string name);

// Text stretched over its new object, outlined for its size (theme::TextOutlineFor), shrinking to
// fit its box down to half its size rather than running out of it.
engine::Text* AddLabel(engine::GameObject* parent, std::string name, std::string text, float size = theme::kTypeBody,
                       glm::vec4 colour = theme::kText, engine::FontFace face = engine::FontFace::Bold);

// A progress bar: the track (named `name`, placed by the caller) and its "Fill", returned, filling
// from the left, empty at first.
engine::Image* AddBar(engine::GameObject* parent, std::string name, glm::vec4 fillColour);

// The dim stretched over the whole of `parent` that takes every tap, so nothing behind a modal
// reacts.
engine::Image* AddBackdrop(engine::GameObject* parent, std::string name = "Dim");
// An opaque rounded panel with a dark rim: the returned image is the rim, its child "Face" the
// panel colour; the caller's children draw above both.
engine::Image* AddCard(engine::GameObject* parent, std::string name);
// A lighter band across the top of a card, `height` tall, holding the returned title.
engine::Text* AddCardHeader(engine::Image* card, std::string title, float height = 150.0f);

enum class ButtonKind {
    Primary,    // green: the call to action
    Secondary,  // muted: "No, thanks", close
    Offer,      // purple: paid for by watching an ad
    Danger,     // red
};

// A raised rounded button; with a non-empty caption, a "Label" child of `captionSize`.
engine::Button* AddButton(engine::GameObject* parent, std::string name, ButtonKind kind, std::string caption = {},
                          float captionSize = theme::kTypeHeading);
// A round raised button showing the sprite `icon` (child "Icon").
engine::Button* AddIconButton(engine::GameObject* parent, std::string name, std::string_view icon, ButtonKind kind);

// A small rounded tag in `colour` with a word on it (child "Label"); not a tap target.
engine::Image* AddBadge(engine::GameObject* parent, std::string name, std::string word,
                        glm::vec4 colour = theme::kOffer);

// A gold ring "Timer" round the whole of `parent`, reaching `margin` beyond its edges, that empties
// clockwise from the top as its fill amount falls (a countdown on an offer); not a tap target.
engine::Image* AddTimerRing(engine::GameObject* parent, float margin = 8.0f);

// A layer `name` over the whole of `parent` with a pool of four labels of `size` (each `width`
// wide, not shrinking) and the spawner that floats them from `from` to `to` (canvas units from the
// parent's centre, with a little sideways scatter), fading out over the same 0.9 s.
FloatingTextSpawner* AddFloatingTexts(engine::GameObject* parent, std::string name, glm::vec2 from, glm::vec2 to,
                                      float size, float width = 400.0f);

// Keeps a button's face (and lip) in the colours of its state; see the header note.
class ButtonLook final : public engine::Component {
public:
    enum class State { Normal, Offer, Disabled };

    engine::Ref<engine::Selectable> button;  // the state source
    engine::Ref<engine::Image> face;
    engine::Ref<engine::Image> lip;
    engine::Ref<engine::GameObject> offerShown;  // while active in the hierarchy: the offer colours
    ButtonKind kind = ButtonKind::Primary;

    State CurrentState() const;
    // Colours the face and lip for the current state now (also every frame).
    void Apply();

    // "look": "normal", "offer" or "disabled".
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace uikit
