/*
 * Fades a page through the alpha of its canvas group and blocks interaction meanwhile. Show and
 * Hide both end in StartFade, which stops the running fade first, so a single tween drives the
 * alpha at a time.
 */
#include "uikit/BasePage.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace uikit {

void BasePage::Awake() { EnsureGroup(); }

engine::CanvasGroup* BasePage::Group() const { return canvasGroup.Get(); }

// Looks the group up on first use, so Show and Hide do not depend on Awake having run.
engine::CanvasGroup* BasePage::EnsureGroup() {
    if (!canvasGroup) {
        canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
        if (!canvasGroup) canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
    }
    return canvasGroup.Get();
}

void BasePage::Show() {
    gameObject()->SetActive(true);
    // Show starts from zero even when it interrupts a Hide at alpha 0.4, say; Hide sets no
    // starting alpha and fades from the current one.
    if (engine::CanvasGroup* group = EnsureGroup()) group->alpha = 0.0f;
    StartFade(1.0f, false);
}

void BasePage::Hide() { StartFade(0.0f, true); }

void BasePage::StartFade(float to, bool deactivateAtEnd) {
    fadeTween.Stop();
    engine::CanvasGroup* group = EnsureGroup();
    // Closed at once as well as at the fade's start, so no tap lands in the frame in between.
    group->interactable = false;
    // The callbacks run later, when the group or page may be gone, so they test these handles
    // before use.
    engine::Ref<engine::CanvasGroup> ref(group);
    engine::Ref<engine::GameObject> page(gameObject());
    fadeTween = engine::tween::Fade([ref] { return ref ? ref->alpha : 0.0f; },
                                    [ref](float a) {
                                        if (ref) ref->alpha = a;
                                    },
                                    to, fadeDuration)
                    .SetLink(gameObject())
                    .SetOnStart([ref] {
                        if (ref) ref->interactable = false;
                    })
                    .SetOnComplete([ref, page, deactivateAtEnd] {
                        if (ref) ref->interactable = true;
                        // Comes last because deactivating the page leads to OnDisable, which stops
                        // this same tween.
                        if (deactivateAtEnd && page) page->SetActive(false);
                    });
}

void BasePage::OnDisable() { fadeTween.Stop(); }

void BasePage::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["fadeDuration"] = fadeDuration;
    out["fading"] = fadeTween.IsPlaying();
}

}  // namespace uikit
