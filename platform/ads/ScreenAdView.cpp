/*
 * Draws the ads as engine UI objects and passes taps on to the listener. Each show call builds its
 * canvas if none is alive, fills in the content and activates it; the hide calls only deactivate,
 * so the next ad reuses the objects. The countdown is not timed here: the caller feeds
 * UpdateFullScreen, which picks its wording by the format that ShowFullScreen stored. Button
 * handlers reach the view through a weak token, which the destructor drops first.
 */
#include "platform/ads/ScreenAdView.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace platform {

namespace {

constexpr glm::vec4 kBackdrop{0.02f, 0.02f, 0.05f, 0.86f};
constexpr glm::vec4 kBadge{1.0f, 0.80f, 0.15f, 1.0f};
constexpr glm::vec4 kDark{0.08f, 0.08f, 0.10f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};
// Card colours, one per creative in turn, so consecutive ads look different.
constexpr std::array<glm::vec4, 5> kCardColours = {{
    {0.20f, 0.55f, 0.85f, 1.0f},
    {0.85f, 0.35f, 0.30f, 1.0f},
    {0.30f, 0.70f, 0.40f, 1.0f},
    {0.60f, 0.40f, 0.80f, 1.0f},
    {0.90f, 0.60f, 0.20f, 1.0f},
}};

// The same identifier gets the same colour throughout a run. The modulo keeps the index inside the
// table: a hash of 13 gives 13 % 5 = 3, the fourth colour.
glm::vec4 CardColour(const std::string& creative) { return kCardColours[std::hash<std::string>{}(creative) % kCardColours.size()]; }

// The label stretches over its parent and so follows its size. The text is returned so that
// callers can set the wording and override the outline, as the badge and the banner do with 0.
engine::Text* AddLabel(engine::GameObject* parent, const char* name, float fontSize, glm::vec4 colour) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    rect->SetStretch();
    auto* text = rect->gameObject()->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->color = colour;
    text->outlineWidth = 3.0f;
    return text;
}

engine::GameObject* MakeCanvas(const char* name, int sortOrder) {
    engine::GameObject* root = engine::GameObject::Create(name);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortOrder = sortOrder;
    engine::DontDestroyOnLoad(root);
    return root;
}

}  // namespace

// The token holds this view's address, which stays right because the class can be neither copied
// nor moved.
ScreenAdView::ScreenAdView() : self_(std::make_shared<ScreenAdView*>(this)) {}

// The member pointer picks the listener call, so one handler serves the card, the close button and
// the banner strip. The listener is looked up at the tap, not when the button is made, so a
// listener set later still gets the taps.
void ScreenAdView::AddTap(engine::GameObject* object, void (AdViewListener::*tap)()) {
    auto* button = object->AddComponent<engine::Button>();
    button->onClick.Add([token = std::weak_ptr<ScreenAdView*>(self_), tap] {
        std::shared_ptr<ScreenAdView*> self = token.lock();
        if (self && (*self)->listener_) ((*self)->listener_->*tap)();
    });
}

ScreenAdView::~ScreenAdView() {
    // Comes before the engine check: without an engine the objects are left alone, but their
    // handlers must lose the view all the same.
    self_.reset();
    if (!engine::Engine::Exists()) return;
    if (engine::GameObject* screen = screen_.Get()) engine::Destroy(screen);
    if (engine::GameObject* banner = banner_.Get()) engine::Destroy(banner);
}

// Builds the whole screen in one go and stores every reference anew, so none is left pointing into
// a destroyed screen. False without an engine; the caller then shows nothing.
bool ScreenAdView::EnsureFullScreen() {
    if (screen_) return true;
    if (!engine::Engine::Exists()) return false;
    engine::GameObject* root = MakeCanvas("AdScreen", kFullScreenSortOrder);

    // The backdrop swallows taps meant for the game underneath.
    engine::RectTransform* dim = engine::CreateUiObject("Backdrop", root);
    dim->SetStretch();
    dim->gameObject()->AddComponent<engine::Image>()->color = kBackdrop;

    engine::RectTransform* card = engine::CreateUiObject("Card", root);
    card->Place({0.5f, 0.5f}, {900.0f, 1400.0f}, {0.0f, -40.0f});
    auto* cardImage = card->gameObject()->AddComponent<engine::Image>();
    cardImage->cornerRadius = 48.0f;
    AddTap(card->gameObject(), &AdViewListener::OnAdBodyTapped);
    headline_ = AddLabel(card->gameObject(), "Headline", 72.0f, kWhite);
    headline_->wrap = true;

    engine::RectTransform* badge = engine::CreateUiObject("Badge", root);
    badge->Place({0.0f, 1.0f}, {130.0f, 80.0f}, {60.0f, -60.0f});
    auto* badgeImage = badge->gameObject()->AddComponent<engine::Image>();
    badgeImage->color = kBadge;
    badgeImage->cornerRadius = 16.0f;
    engine::Text* badgeText = AddLabel(badge->gameObject(), "Label", 52.0f, kDark);
    badgeText->SetText("AD");
    badgeText->outlineWidth = 0.0f;

    engine::RectTransform* countdown = engine::CreateUiObject("Countdown", root);
    countdown->Place({0.5f, 1.0f}, {600.0f, 100.0f}, {0.0f, -60.0f});
    countdown_ = countdown->gameObject()->AddComponent<engine::Text>();
    countdown_->fontSize = 56.0f;
    countdown_->outlineWidth = 3.0f;

    engine::RectTransform* close = engine::CreateUiObject("Close", root);
    close->Place({1.0f, 1.0f}, {120.0f, 120.0f}, {-50.0f, -50.0f});
    auto* closeImage = close->gameObject()->AddComponent<engine::Image>();
    closeImage->color = kDark;
    // Half the button's side of 120, which turns the square into a circle.
    closeImage->cornerRadius = 60.0f;
    AddTap(close->gameObject(), &AdViewListener::OnAdCloseTapped);
    AddLabel(close->gameObject(), "Label", 64.0f, kWhite)->SetText("X");

    screen_ = root;
    card_ = cardImage;
    close_ = close->gameObject();
    // Stays inactive until ShowFullScreen has filled it in; UpdateFullScreen takes an inactive
    // screen to mean that no ad is up.
    root->SetActive(false);
    return true;
}

// Only builds the strip. Its edge, height and colour are set by ShowBanner at each call, so one
// strip serves both positions.
bool ScreenAdView::EnsureBanner() {
    if (banner_) return true;
    if (!engine::Engine::Exists()) return false;
    engine::GameObject* root = MakeCanvas("AdBanner", kBannerSortOrder);
    engine::RectTransform* strip = engine::CreateUiObject("Strip", root);
    strip_ = strip->gameObject()->AddComponent<engine::Image>();
    AddTap(strip->gameObject(), &AdViewListener::OnBannerTapped);
    bannerText_ = AddLabel(strip->gameObject(), "Label", 40.0f, kWhite);
    bannerText_->outlineWidth = 0.0f;
    banner_ = root;
    root->SetActive(false);
    return true;
}

void ScreenAdView::ShowFullScreen(const FullScreenAdContent& content) {
    if (!EnsureFullScreen()) return;
    // Must be set before the first UpdateFullScreen, which words the countdown by it.
    format_ = content.format;
    card_->color = CardColour(content.creativeIdentifier);
    headline_->SetText(content.format == AdFormat::Rewarded ? "Watch to the end for your reward\n\n" + content.networkName
                                                            : "Sponsored\n\n" + content.networkName);
    // The screen is reused, so the last ad's countdown text and button state have to be replaced
    // here.
    countdown_->SetText("");
    close_->SetActive(content.format == AdFormat::Rewarded);
    screen_->SetActive(true);
}

void ScreenAdView::UpdateFullScreen(const AdCountdown& countdown) {
    // Updates before the first ad, after a hide or after the screen was destroyed do nothing.
    if (!screen_ || !screen_->ActiveSelf()) return;
    if (format_ == AdFormat::Rewarded) {
        countdown_->SetText(countdown.rewardEarned ? std::string("Reward earned!")
                                                   : fmt::format("Reward in {}", countdown.secondsLeft));
    } else {
        // With 3 seconds left and closing not yet enabled this reads "Close in 3"; once closing is
        // enabled the text goes empty and the button takes its place.
        countdown_->SetText(countdown.closeEnabled ? std::string() : fmt::format("Close in {}", countdown.secondsLeft));
    }
    // Touches the button only when its state changes, so repeated updates with the same state
    // leave it alone.
    if (close_->ActiveSelf() != countdown.closeEnabled) close_->SetActive(countdown.closeEnabled);
}

void ScreenAdView::HideFullScreen() {
    if (engine::GameObject* screen = screen_.Get()) screen->SetActive(false);
}

// May be called again while the strip is up: it then restyles the same objects for the new
// creative.
void ScreenAdView::ShowBanner(BannerPosition position, const glm::vec4& background, float height,
                              const std::string& creativeIdentifier) {
    if (!EnsureBanner()) return;
    auto* rect = strip_->gameObject()->GetComponent<engine::RectTransform>();
    // Anchors and pivot share this y, so the strip lies flush with its edge and grows into the
    // screen: at 1 it hangs down from the top, at 0 it rises from the bottom.
    const float y = position == BannerPosition::TopCenter ? 1.0f : 0.0f;
    rect->SetAnchors({0.0f, y}, {1.0f, y});
    rect->SetPivot({0.5f, y});
    // The size delta adds to the span between the anchors. They span the full width, so 0 keeps
    // the strip as wide as the screen; they have no vertical span, so a height of 150 gives a
    // strip 150 high.
    rect->SetSizeDelta({0.0f, height});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    strip_->color = background;
    bannerText_->SetText("AD  ·  Your banner here  ·  " + creativeIdentifier);
    banner_->SetActive(true);
}

void ScreenAdView::HideBanner() {
    if (engine::GameObject* banner = banner_.Get()) banner->SetActive(false);
}

std::unique_ptr<AdView> MakeScreenAdView() { return std::make_unique<ScreenAdView>(); }

}  // namespace platform
