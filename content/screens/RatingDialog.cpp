/*
 * Lays out the dialog once and wires its taps to the caller's two callbacks: a star hands its
 * number to `rate`, the secondary button calls `dismiss`. Neither handler hides or destroys
 * anything itself, so closing the dialog is up to those callbacks.
 */
#include "content/screens/RatingDialog.h"

#include <utility>

#include "content/screens/ScreenParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace theme = uikit::theme;

void BuildRatingDialog(engine::GameObject& root, const std::string& title, std::function<void(int stars)> rate,
                       std::function<void()> dismiss) {
    uikit::AddBackdrop(&root, "Backdrop");
    engine::Image* card = uikit::AddCard(&root, "Card");
    uikit::RectOf(card)->Place({0.5f, 0.5f}, {820.0f, 640.0f});
    engine::GameObject* c = card->gameObject();
    uikit::AddCardHeader(card, title, 140.0f);

    engine::Text* body = uikit::AddLabel(c, "Body", "Tap a star to rate it on the store.", theme::kTypeLabel,
                                         theme::kTextMuted, engine::FontFace::Regular);
    uikit::RectOf(body)->Place({0.5f, 1.0f}, {740.0f, 60.0f}, {0.0f, -170.0f});

    for (int i = 1; i <= 5; ++i) {
        engine::Image* star = uikit::AddIcon(c, "Star" + std::to_string(i), "star");
        star->preserveAspect = true;
        star->raycastTarget = true;
        // Centres run from -280 to 280 in steps of 140: star 1 at -280, star 3 at 0, star 5 at
        // 280. The row is thus centred, with 20 units between the 120-wide stars.
        uikit::RectOf(star)->Place({0.5f, 0.5f}, {120.0f, 120.0f}, {-280.0f + 140.0f * static_cast<float>(i - 1), -10.0f});
        auto* button = WithClick(star->gameObject()->AddComponent<engine::Button>());
        button->transition = engine::Selectable::Transition::None;
        // Each closure keeps its own copy of `rate` because five buttons share it; `dismiss` has
        // one user and is moved.
        button->onClick.Add([rate, i] { rate(i); });
    }

    engine::Button* notNow = WithClick(uikit::AddButton(c, "NotNow", uikit::ButtonKind::Secondary, "Not now", theme::kTypeLabel));
    uikit::RectOf(notNow)->Place({0.5f, 0.0f}, {380.0f, 110.0f}, {0.0f, 50.0f});
    notNow->onClick.Add(std::move(dismiss));
}

}  // namespace content
