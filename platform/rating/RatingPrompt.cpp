/*
 * Decides whether a rating dialog may be shown, shows it, and logs requests and answers as JSON
 * lines. RequestReview needs a running engine; it then declines if a dialog is up or if the record
 * already holds enough recent "shown" requests. Otherwise it either records an immediate "Not now"
 * or activates a dialog that is built on first use and hidden between uses. The buttons come back
 * through a weak token to Rate or Dismiss, which record the answer and hide the dialog. The quota
 * has no counter in memory: it is counted from the file at each check.
 */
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
#include "engine/ui/Canvas.h"

namespace platform {

namespace {

RatingPrompt*& Installed() {
    static RatingPrompt* prompt = nullptr;
    return prompt;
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
    // Dropped first, so the buttons' weak tokens stop resolving even if the dialog is still there
    // when one is tapped.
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
        // When no newline is left, end is npos and substr takes the remainder, so a last line
        // without a line break is still counted.
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        std::string why;
        const std::optional<nlohmann::json> record = engine::ParseJsonInput(line, why);
        if (!record || !record->is_object()) {
            if (!warned)
                engine::Log::Warningf("Rating prompt: an unreadable line in '{}' is skipped.", records_.Path().string());
            // One warning covers the whole read, however many lines are bad.
            warned = true;
            continue;
        }
        const auto event = record->find("event");
        const auto result = record->find("result");
        // A member of another JSON type just compares unequal, so an odd value skips the line
        // instead of throwing.
        if (event == record->end() || *event != "request" || result == record->end() || *result != "shown") continue;
        const auto ticks = record->find("ticks");
        if (ticks == record->end() || !ticks->is_number_integer()) continue;
        // Parsed integers above the signed range arrive unsigned; none of them is a date.
        if (ticks->is_number_unsigned() && ticks->get<std::uint64_t>() > static_cast<std::uint64_t>(engine::kMaxWallTicks))
            continue;
        const engine::WallTicks at = ticks->get<engine::WallTicks>();
        // The window is open at its old end and closed at utcNow. With utcNow at day 1000, a
        // dialog from day 636 counts and one from exactly day 635 no longer does. Entries later
        // than utcNow, as after a clock was set back, are ignored.
        if (at <= utcNow && at > utcNow - kQuotaWindow) ++shown;
    }
    return shown;
}

void LocalRatingPrompt::Record(const char* event, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["event"] = event;
    // ordered_json keeps insertion order, so the event comes first and the ticks last. Empty
    // fields, as for "dismissed", add nothing here.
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
    // The cheap check comes first, so the file is not read while a dialog is up. With three
    // dialogs in the window, the fourth request is declined.
    if (IsDialogOnScreen()) reason = "a rating dialog is already on screen";
    else if (ShownInWindow(engine::Time::UtcNow()) >= kMaxDialogsPerWindow) reason = "the quota of 3 dialogs in 365 days is used up";
    if (reason) {
        engine::Log::Infof("Rating prompt: declined, {}.", reason);
        Record("request", {{"result", "declined"}, {"reason", reason}});
        return;
    }
    if (viewer == RatingViewer::NotNow) {
        // Written just like a dialog a person sees, so these runs use up the quota too.
        Record("request", {{"result", "shown"}});
        Record("dismissed", {});
        engine::Log::Info("Rating prompt: the rating dialog is shown and answered \"Not now\" (no person at this run).");
        return;
    }
    // The dialog must exist before "shown" is recorded, because that line is what counts against
    // the quota.
    if (!EnsureDialog()) return;
    Record("request", {{"result", "shown"}});
    engine::Log::Info("Rating prompt: the rating dialog is shown.");
    engine::GameObject* dialog = dialog_.Get();
    dialog->SetActive(true);
    if (engine::GameObject* card = engine::Engine::Current().Find("RatingPrompt/Card")) {
        // The tween's callbacks run on later frames, when the card may be gone, so they hold a Ref
        // and test it each time.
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
    // After the first answer the dialog is hidden, so a second tap stops here and one showing gets
    // at most one answer.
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
    // Hidden rather than destroyed, so EnsureDialog can reuse it for the next request.
    if (engine::GameObject* dialog = dialog_.Get()) dialog->SetActive(false);
}

bool LocalRatingPrompt::EnsureDialog() {
    if (dialog_) return true;
    engine::GameObject* root = engine::GameObject::Create("RatingPrompt");
    root->AddComponent<engine::Canvas>()->sortOrder = kSortOrder;
    engine::DontDestroyOnLoad(root);
    // The builder is read only while the root is being made; one installed later has no effect as
    // long as that root exists.
    if (dialogBuilder) {
        // The answers hold the stand-in weakly: a tap on a dialog that outlived it is ignored.
        const std::weak_ptr<LocalRatingPrompt*> token(self_);
        dialogBuilder(
            *root, "Enjoying " + engine::Device::ProductName() + "?",
            [token](int stars) {
                if (std::shared_ptr<LocalRatingPrompt*> self = token.lock()) (*self)->Rate(stars);
            },
            [token] {
                if (std::shared_ptr<LocalRatingPrompt*> self = token.lock()) (*self)->Dismiss();
            });
    }
    dialog_ = root;
    // Left inactive, so building shows nothing until RequestReview has recorded the request and
    // activates it.
    root->SetActive(false);
    return true;
}

}  // namespace platform
