// The rating stand-in: its quota of dialogs, its record and its dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "platform/rating/RatingPrompt.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using platform::LocalRatingPrompt;
using platform::RatingViewer;

// The LL suffix keeps the product in 64 bits.
constexpr engine::WallTicks kDay = 24LL * 3600 * engine::kTicksPerSecond;

// Gives the prompt what its dialog needs, a current tween manager and its engine phase, and a wall
// clock that tests move by hand to cross the quota's window.
class RatingPromptTest : public testsupport::EngineTest {
protected:
    RatingPromptTest() {
        engine::TweenManager::SetCurrent(&tweens);
        engine::InstallTweenPhase(*eng, &tweens);
        simClock->SetUtcNow(start);
    }
    // The engine goes first because its tween phase holds a pointer to tweens. It belongs to the
    // base class, which is destroyed after this class's members, so without the reset it would
    // outlive the manager.
    ~RatingPromptTest() override {
        eng.reset();
        engine::TweenManager::SetCurrent(nullptr);
    }
    // The record's events as "event result/stars".
    std::vector<std::string> Record() const {
        std::vector<std::string> out;
        std::ifstream in(prompt.Path());
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off, a bad line yields a discarded value instead of throwing,
            // so tests that plant broken lines can still read the others.
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;
            // A shown request becomes "request shown", a four-star answer "rated 4", and an event
            // with neither field just its name.
            std::string text = j["event"].get<std::string>();
            if (j.contains("result")) text += " " + j["result"].get<std::string>();
            if (j.contains("stars")) text += " " + std::to_string(j["stars"].get<int>());
            out.push_back(text);
        }
        return out;
    }
    // Moves only the wall clock; no frame runs.
    void At(engine::WallTicks t) { simClock->SetUtcNow(t); }

    engine::TweenManager tweens;
    testsupport::TempDir dir;
    // Unix seconds for the start of 2026, converted to the engine's ticks and shifted by the tick
    // value of the Unix epoch.
    const engine::WallTicks start = engine::kUnixEpochTicks + 1'767'225'600LL * engine::kTicksPerSecond;
    LocalRatingPrompt prompt{dir.Path() / "rating.jsonl"};
};

TEST_F(RatingPromptTest, AtMostThreeDialogsInAny365DaysAndEachDeclineSaysWhy) {
    // This viewer turns each dialog down by itself, so a shown request is followed at once by
    // "dismissed" and no dialog is left to block the next step.
    prompt.viewer = RatingViewer::NotNow;
    struct Step {
        engine::WallTicks at;
        bool shown;
    };
    int shownSoFar = 0;
    // Days 0, 10 and 20 use up the quota, so day 364 is declined. One tick past day 365 the dialog
    // of day 0 has left the window and a new one is allowed. On day 366 the window holds days 10,
    // 20 and 365, so the request is declined again.
    for (const Step& s : {Step{start, true}, Step{start + 10 * kDay, true}, Step{start + 20 * kDay, true},
                          Step{start + 364 * kDay, false}, Step{start + 365 * kDay + 1, true},
                          Step{start + 366 * kDay, false}}) {
        SCOPED_TRACE((s.at - start) / kDay);
        At(s.at);
        prompt.RequestReview();
        const std::vector<std::string> record = Record();
        shownSoFar += s.shown;
        // Counting over the whole record shows that a declined request adds no "request shown"
        // entry and that older entries are kept.
        EXPECT_EQ(std::count(record.begin(), record.end(), "request shown"), shownSoFar);
        EXPECT_EQ(record.back(), s.shown ? "dismissed" : "request declined") << "nobody at this run answers";
    }
    EXPECT_EQ(prompt.ShownInWindow(start + 366 * kDay), 3);
    EXPECT_TRUE(log.Contains("Rating prompt: declined, the quota of 3 dialogs in 365 days is used up.")) << log.All();
}

TEST_F(RatingPromptTest, ThePersonAnswersTheDialogAndTheRecordKeepsEveryStep) {
    // The dialog's look is the game's; here a builder that keeps the answers it is given.
    std::vector<std::string> built;
    // Keeps the callback the dialog would give to its stars, so the test can answer after the
    // builder has returned.
    std::function<void(int)> tapStar;
    // The builder captures locals of this test by reference while prompt is a member that outlives
    // them, so requests have to stay inside the test body.
    prompt.dialogBuilder = [&](engine::GameObject& root, const std::string& title, std::function<void(int)> rate,
                               std::function<void()>) {
        built.push_back(title + " on " + root.Name());
        tapStar = std::move(rate);
    };
    prompt.RequestReview();
    ASSERT_TRUE(prompt.IsDialogOnScreen());
    ASSERT_EQ(built, (std::vector<std::string>{"Enjoying " + engine::Device::ProductName() + "? on RatingPrompt"}));
    prompt.RequestReview();  // while it is up
    EXPECT_TRUE(log.Contains("declined, a rating dialog is already on screen")) << log.All();
    // Answering through the callback closes the dialog and records the stars in the same call.
    tapStar(4);
    EXPECT_FALSE(prompt.IsDialogOnScreen());
    prompt.Rate(5);  // no dialog: nothing
    prompt.RequestReview();
    prompt.Dismiss();
    // The request made while the dialog was up is recorded as declined, and Rate(5) without a
    // dialog leaves no entry.
    EXPECT_EQ(Record(), (std::vector<std::string>{"request shown", "request declined", "rated 4", "request shown",
                                                  "dismissed"}));
}

TEST_F(RatingPromptTest, AnUnreadableRecordLineIsSkippedAndTheQuotaCountsTheRest) {
    {
        std::ofstream out(dir.Path() / "rating.jsonl");
        // Two dialogs of yesterday leave room for one more: the first request below is shown and
        // the second declined, which makes three in the window. The broken line neither counts nor
        // hides the lines around it.
        for (int i = 0; i < 2; ++i)
            out << nlohmann::json{{"event", "request"}, {"result", "shown"}, {"ticks", start - kDay}}.dump() << "\n";
        out << "{not json\n";
    }
    prompt.viewer = RatingViewer::NotNow;
    prompt.RequestReview();
    prompt.RequestReview();
    EXPECT_EQ(prompt.ShownInWindow(start), 3);
    EXPECT_EQ(Record().back(), "request declined");
    EXPECT_TRUE(log.Contains("an unreadable line")) << log.All();
}

// The record is a file in the data folder, so anything may sit there: the request neither waits
// on it nor reads without end, and a record it cannot read counts no earlier dialog.
TEST_F(RatingPromptTest, ARecordThatIsNoPlainFileOrTooLargeNeverHoldsUpTheRequest) {
    const auto path = dir.Path() / "rating.jsonl";
    // Each case puts something at the record's path and names the log text expected for it.
    // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never reaches
    // an end, so the kind of file has to be known before it is read.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* logged;
    };
    const Case cases[] = {
        {"a pipe without a writer", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "is not a regular file"},
        {"an endless source", [&] { std::filesystem::create_symlink("/dev/zero", path); }, "is not a regular file"},
        {"larger than any record", [&] {
             // One byte over the limit, the smallest size that must be refused.
             std::ofstream(path) << std::string(LocalRatingPrompt::kMaxRecordBytes + 1, ' ');
         }, "is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left: mkfifo() and create_symlink() fail when the path
        // already exists. For a link, only the link itself is removed.
        std::filesystem::remove_all(path);
        c.make();
        EXPECT_EQ(prompt.ShownInWindow(start), 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        prompt.RequestReview();
        EXPECT_TRUE(prompt.IsDialogOnScreen()) << "the quota counts nothing it could not read";
        // A dialog left open would make the next case's request be declined for that reason
        // instead of testing the record.
        prompt.Dismiss();
    }
}

TEST_F(RatingPromptTest, ExtremeOrDeepRecordLinesAreSkippedWithoutHarm) {
    {
        std::ofstream out(dir.Path() / "rating.jsonl");
        // Takes JSON rather than a tick count, so values outside the signed 64-bit range can be
        // written too.
        const auto shownAt = [](const nlohmann::json& ticks) {
            return nlohmann::json{{"event", "request"}, {"result", "shown"}, {"ticks", ticks}}.dump();
        };
        // The unsigned maximum does not fit a signed 64-bit number, and the signed maximum lies
        // far in the future, so neither may count as a past dialog. The 100,000 nested brackets
        // are valid JSON that would exhaust the stack of code that recurses once per level.
        out << shownAt(std::numeric_limits<std::int64_t>::min()) << "\n"  // "now minus this" would overflow
            << shownAt(std::numeric_limits<std::uint64_t>::max()) << "\n"
            << shownAt(std::numeric_limits<std::int64_t>::max()) << "\n"
            << std::string(100'000, '[') << std::string(100'000, ']') << "\n"
            << shownAt(start - kDay) << "\n";
    }
    EXPECT_EQ(prompt.ShownInWindow(start), 1) << "only the one real dialog of yesterday";
    EXPECT_TRUE(log.Contains("an unreadable line")) << log.All();
}

}  // namespace
