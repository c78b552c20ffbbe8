// platform/rating/RatingPrompt.h — the store's in-app rating prompt, as the game asks for it.
//
// RatingPrompt is the narrow interface a phone build implements with the mobile utilities pack:
// one request with no arguments and no result. Whether anything shows is the platform's choice;
// the game never learns it.
//
// LocalRatingPrompt is the desktop stand-in. A request that the quota allows puts a small dialog
// on a persistent canvas "RatingPrompt" above the game (under the ads): "Enjoying <product>?",
// five stars and "Not now". Tapping a star rates and closes it; "Not now" closes it. What the
// dialog looks like belongs to the game's UI kit, a layer above this one: the game installs a
// RatingDialogBuilder (content/screens/RatingDialog.h, paths "RatingPrompt/Card/Star1".."Star5"
// and "RatingPrompt/Card/NotNow"); without one the canvas stays empty and only Rate and Dismiss
// answer. Who answers is the `viewer`: a Person
// taps (the default), NotNow answers "Not now" at once without drawing anything (a headless run
// has nobody to answer, so the runtime sets this one there). The quota is the stricter of the two
// mobile platforms' documented ones: at most 3 dialogs in any 365 days (iOS; Google Play's
// quota is time-bound but its figure is not published). A request it declines (quota used up,
// a dialog already up, no engine) shows nothing and says why in the log.
//
// Record: every request and every answer is one JSON line in "rating.jsonl" in the
// persistent-data folder (members in this order):
//   {"event":"request","result":"shown"|"declined","reason":..,"ticks":..}   reason only when declined
//   {"event":"rated","stars":4,"ticks":..}   {"event":"dismissed","ticks":..}
// "ticks" are UTC date-time ticks. The quota is counted from the record's "shown" requests, so
// it holds across launches; a line that cannot be read is skipped with a warning. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Time.h"
#include "platform/JsonLinesFile.h"

namespace engine {
class GameObject;
}

namespace platform {

class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;
    virtual void RequestReview() = 0;

    // The prompt the game uses: a LocalRatingPrompt unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static RatingPrompt& Current();
    static void SetCurrent(RatingPrompt* prompt);
};

enum class RatingViewer { Person, NotNow };

// Builds the dialog under `root` (the persistent canvas): the title, five stars calling
// rate(1..5) and a "Not now" calling dismiss(). Called once, at the first dialog.
using RatingDialogBuilder = std::function<void(engine::GameObject& root, const std::string& title,
                                               std::function<void(int stars)> rate, std::function<void()> dismiss)>;

class LocalRatingPrompt final : public RatingPrompt {
public:
    static constexpr int kMaxDialogsPerWindow = 3;
    static constexpr engine::WallTicks kQuotaWindow = 365LL * 24 * 3600 * engine::kTicksPerSecond;
    static constexpr int kSortOrder = 31990;  // above the game, under the ad screens
    // Thousands of years of requests at the quota; a larger record is not this stand-in's.
    static constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

    // Empty: "rating.jsonl" in the persistent-data folder, resolved at each write.
    explicit LocalRatingPrompt(std::filesystem::path file = {});
    ~LocalRatingPrompt() override;  // removes its dialog
    LocalRatingPrompt(const LocalRatingPrompt&) = delete;
    LocalRatingPrompt& operator=(const LocalRatingPrompt&) = delete;

    void RequestReview() override;

    RatingViewer viewer = RatingViewer::Person;
    RatingDialogBuilder dialogBuilder;  // how the dialog is drawn; empty: nothing is drawn

    bool IsDialogOnScreen() const;
    // The player's answers (the dialog's buttons call them; tests may too). Ignored without a dialog.
    void Rate(int stars);
    void Dismiss();
    // Dialogs shown in the 365 days up to `utcNow`, as the record tells.
    int ShownInWindow(engine::WallTicks utcNow) const;
    std::filesystem::path Path() const { return records_.Path(); }

private:
    bool EnsureDialog();
    void Close();
    void Record(const char* event, nlohmann::ordered_json fields);

    JsonLinesFile records_;
    engine::Ref<engine::GameObject> dialog_;
    // The buttons hold this weakly, so a tap on a dialog that outlived its stand-in is ignored.
    std::shared_ptr<LocalRatingPrompt*> self_;
};

}  // namespace platform
