/*
 * Converts ad enums to text and parses formats, outcomes and viewers back. One name table per enum
 * serves both directions, with the enum value as index. Parsing normalises the input and then
 * needs an exact match; unmatched text gives an empty optional.
 */
#include "platform/ads/AdTypes.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// Lower case, with '-' and ' ' read as '_', so "Watch-To-End" and "watch to end" both parse.
std::string Normalise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '-' || c == ' ') c = '_';
        // The cast matters because char may be signed, and tolower is undefined for negative
        // values other than EOF.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// These tables must keep the order of their enums: reordering one side alone would silently swap
// names. Entries must also be in normalised form, or no input could match them.
constexpr std::array<std::string_view, 3> kFormatNames = {"interstitial", "rewarded", "banner"};
constexpr std::array<std::string_view, 5> kOutcomeNames = {"fill", "fail_to_load", "fail_to_display", "watch_to_end",
                                                           "close_early"};
constexpr std::array<std::string_view, 3> kViewerNames = {"person", "watch_to_end", "close_early"};

template <class E, std::size_t N>
std::optional<E> ParseByName(const std::array<std::string_view, N>& names, std::string_view text) {
    // "Watch To End" becomes "watch_to_end", which is index 3 among the outcomes but 1 among the
    // viewers, so the caller's table and E must belong together.
    const std::string key = Normalise(text);
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == key) return static_cast<E>(i);
    return std::nullopt;
}

template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view{"unknown"};
}

}  // namespace

bool IsLoadOutcome(AdOutcome outcome) { return outcome == AdOutcome::Fill || outcome == AdOutcome::FailToLoad; }

std::string_view ToString(AdFormat format) { return NameOf(kFormatNames, format); }

std::optional<AdFormat> ParseAdFormat(std::string_view text) {
    // Normalised here so that the short forms match in any case; ParseByName normalises again,
    // which changes nothing.
    const std::string key = Normalise(text);
    if (key == "inter") return AdFormat::Interstitial;
    if (key == "rv") return AdFormat::Rewarded;
    return ParseByName<AdFormat>(kFormatNames, key);
}

std::string_view ToString(AdOutcome outcome) { return NameOf(kOutcomeNames, outcome); }
std::optional<AdOutcome> ParseAdOutcome(std::string_view text) { return ParseByName<AdOutcome>(kOutcomeNames, text); }

std::string_view ToString(AdViewer viewer) { return NameOf(kViewerNames, viewer); }
std::optional<AdViewer> ParseAdViewer(std::string_view text) { return ParseByName<AdViewer>(kViewerNames, text); }

// A switch rather than a table, so this does not depend on the enum's numbering.
std::string_view ToString(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Applies: return "applies";
        case ConsentDialogState::DoesNotApply: return "does_not_apply";
        case ConsentDialogState::Unknown: break;
    }
    return "unknown";
}

}  // namespace platform
