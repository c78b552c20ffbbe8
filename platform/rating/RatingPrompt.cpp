#include "platform/rating/RatingPrompt.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/JsonInput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace platform {

namespace {

RatingPrompt*& Installed() {
    static RatingPrompt* prompt = nullptr;
    return prompt;
}

// The system dialog's look, not the game's: a light card with dark text.
constexpr glm::vec4 kBackdrop{0.0f, 0.0f, 0.0f, 0.45f};
constexpr glm::vec4 kCard{0.96f, 0.96f, 0.97f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.10f, 1.0f};
constexpr glm::vec4 kSubtle{0.35f, 0.35f, 0.40f, 1.0f};
constexpr glm::vec4 kSystemBlue{0.0f, 0.48f, 1.0f, 1.0f};
constexpr glm::vec4 kRule{0.80f, 0.80f, 0.83f, 1.0f};

engine::Text* AddText(engine::GameObject* parent, const char* name, const std::string& text, float size, glm::vec4 colour,
                      engine::FontFace face) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    auto* label = rect->gameObject()->AddComponent<engine::Text>(text);
    label->fontSize = size;
    label->color = colour;
    label->font = face;
    label->outlineWidth = 0.0f;
    label->raycastTarget = false;
    return label;
}

}  // namespace

RatingPrompt& RatingPrompt::Current() {
    static auto* fallback = new LocalRatingPrompt();  // never destroyed: buttons may outlive statics
    RatingPrompt* prompt = Installed();
    return prompt ? *prompt : *fallback;
}

void RatingPrompt::SetCurrent(RatingPrompt* prompt) { Installed() = prompt; }

LocalRatingPrompt::LocalRatingPrompt(std::filesystem::path file)
    : records_("Rating prompt", "rating.jsonl", std::move(file)), self_(std::make_shared<LocalRatingPrompt*>(this)) {}

LocalRatingPrompt::~LocalRatingPrompt() {
    self_.reset();
    if (!engine::Engine::Exists()) return;
    if (engine::GameObject* dialog = dialog_.Get()) engine::Destroy(dialog);
}

bool LocalRatingPrompt::IsDialogOnScreen() const {
    const engine::GameObject* dialog = dialog_.Get();
    return dialog && dialog->ActiveSelf();
}

int LocalRatingPrompt::ShownInWindow(engine::WallTicks utcNow) const {
    // The record lives in the data folder, so it is outside input like any file there: read
    // whole only when it is a plain file of sane size, never waiting on whatever sits there.
    const engine::FileRead file = engine::ReadRegularFile(records_.Path(), kMaxRecordBytes);
    if (file.status == engine::ReadStatus::Missing) return 0;
    if (!file.Ok()) {
        engine::Log::Warningf("Rating prompt: the record cannot be read ({}); no earlier dialog is counted.", file.error);
        return 0;
    }
    int shown = 0;
    bool warned = false;
    std::string_view rest = file.bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        std::string why;
        const std::optional<nlohmann::json> record = engine::ParseJsonInput(line, why);
        if (!record || !record->is_object()) {
            if (!warned)
                engine::Log::Warningf("Rating prompt: an unreadable line in '{}' is skipped.", records_.Path().string());
            warned = true;
            continue;
        }
        const auto event = record->find("event");
        const auto result = record->find("result");
        if (event == record->end() || *event != "request" || result == record->end() || *result != "shown") continue;
        const auto ticks = record->find("ticks");
        if (ticks == record->end() || !ticks->is_number_integer()) continue;
        // Parsed integers above the signed range arrive unsigned; none of them is a date.
        if (ticks->is_number_unsigned() && ticks->get<std::uint64_t>() > static_cast<std::uint64_t>(engine::kMaxWallTicks))
            continue;
        const engine::WallTicks at = ticks->get<engine::WallTicks>();
        if (at <= utcNow && at > utcNow - kQuotaWindow) ++shown;
    }
    return shown;
}

void LocalRatingPrompt::Record(const char* event, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["event"] = event;
    for (auto& [key, value] : fields.items()) line[key] = value;
    line["ticks"] = engine::Engine::Exists() ? engine::Time::UtcNow() : 0;
    records_.Append(line);
}

void LocalRatingPrompt::RequestReview() {
    if (!engine::Engine::Exists()) {
        engine::Log::Info("Rating prompt: declined, nothing runs to show it on.");
        return;
    }
    const char* reason = nullptr;
    if (IsDialogOnScreen()) reason = "a rating dialog is already on screen";
    else if (ShownInWindow(engine::Time::UtcNow()) >= kMaxDialogsPerWindow) reason = "the quota of 3 dialogs in 365 days is used up";
    if (reason) {
        engine::Log::Infof("Rating prompt: declined, {}.", reason);
        Record("request", {{"result", "declined"}, {"reason", reason}});
        return;
    }
    if (viewer == RatingViewer::NotNow) {
        Record("request", {{"result", "shown"}});
        Record("dismissed", {});
        engine::Log::Info("Rating prompt: the rating dialog is shown and answered \"Not now\" (no person at this run).");
        return;
    }
    if (!EnsureDialog()) return;
    Record("request", {{"result", "shown"}});
    engine::Log::Info("Rating prompt: the rating dialog is shown.");
    engine::GameObject* dialog = dialog_.Get();
    dialog->SetActive(true);
    if (engine::GameObject* card = engine::Engine::Current().Find("RatingPrompt/Card")) {
        engine::Ref<engine::GameObject> ref(card);
        card->transform().SetLocalScale(glm::vec3(0.85f));
        engine::tween::To([ref] { return ref ? ref->transform().LocalScale() : glm::vec3(1.0f); },
                          [ref](glm::vec3 s) {
                              if (ref) ref->transform().SetLocalScale(s);
                          },
                          glm::vec3(1.0f), 0.2f)
            .SetEase(engine::Ease::OutBack)
            .SetClock(engine::TweenClock::Real)
            .SetLink(card);
    }
}

void LocalRatingPrompt::Rate(int stars) {
    if (!IsDialogOnScreen()) return;
    Record("rated", {{"stars", stars}});
    engine::Log::Infof("Rating prompt: rated {} of 5.", stars);
    Close();
}

void LocalRatingPrompt::Dismiss() {
    if (!IsDialogOnScreen()) return;
    Record("dismissed", {});
    Close();
}

void LocalRatingPrompt::Close() {
    if (engine::GameObject* dialog = dialog_.Get()) dialog->SetActive(false);
}

bool LocalRatingPrompt::EnsureDialog() {
    if (dialog_) return true;
    engine::GameObject* root = engine::GameObject::Create("RatingPrompt");
    root->AddComponent<engine::Canvas>()->sortOrder = kSortOrder;
    engine::DontDestroyOnLoad(root);
    auto tap = [token = std::weak_ptr<LocalRatingPrompt*>(self_)](engine::GameObject* object, auto action) {
        object->AddComponent<engine::Button>()->onClick.Add([token, action] {
            if (std::shared_ptr<LocalRatingPrompt*> self = token.lock()) action(**self);
        });
    };

    // The backdrop takes the taps meant for the game underneath.
    engine::RectTransform* dim = engine::CreateUiObject("Backdrop", root);
    dim->SetStretch();
    dim->gameObject()->AddComponent<engine::Image>()->color = kBackdrop;

    engine::RectTransform* card = engine::CreateUiObject("Card", root);
    card->Place({0.5f, 0.5f}, {800.0f, 560.0f});
    auto* cardImage = card->gameObject()->AddComponent<engine::Image>();
    cardImage->color = kCard;
    cardImage->cornerRadius = 40.0f;
    engine::GameObject* c = card->gameObject();

    engine::Text* title = AddText(c, "Title", "Enjoying " + engine::Device::ProductName() + "?", 54.0f, kInk,
                                  engine::FontFace::Bold);
    title->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 1.0f}, {740.0f, 80.0f}, {0.0f, -40.0f});
    engine::Text* body = AddText(c, "Body", "Tap a star to rate it on the store.", 38.0f, kSubtle, engine::FontFace::Regular);
    body->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 1.0f}, {740.0f, 60.0f}, {0.0f, -125.0f});

    for (int i = 1; i <= 5; ++i) {
        engine::RectTransform* star = engine::CreateUiObject("Star" + std::to_string(i), c);
        star->Place({0.5f, 0.5f}, {110.0f, 110.0f}, {-260.0f + 130.0f * static_cast<float>(i - 1), -10.0f});
        star->gameObject()->AddComponent<engine::Image>("star");
        tap(star->gameObject(), [i](LocalRatingPrompt& self) { self.Rate(i); });
    }

    engine::RectTransform* rule = engine::CreateUiObject("Rule", c);
    rule->Place({0.5f, 0.0f}, {800.0f, 3.0f}, {0.0f, 120.0f});
    rule->gameObject()->AddComponent<engine::Image>()->color = kRule;
    engine::RectTransform* notNow = engine::CreateUiObject("NotNow", c);
    notNow->Place({0.5f, 0.0f}, {800.0f, 116.0f}, {0.0f, 2.0f});
    notNow->gameObject()->AddComponent<engine::Image>()->color = glm::vec4(kCard.r, kCard.g, kCard.b, 0.0f);
    engine::Text* notNowText = AddText(notNow->gameObject(), "Label", "Not now", 46.0f, kSystemBlue, engine::FontFace::Regular);
    notNowText->gameObject()->GetComponent<engine::RectTransform>()->SetStretch();
    tap(notNow->gameObject(), [](LocalRatingPrompt& self) { self.Dismiss(); });

    dialog_ = root;
    root->SetActive(false);
    return true;
}

}  // namespace platform
