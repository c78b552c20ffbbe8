// app/PlayerProfiles.h — the balance lab's scripted players: each profile is a small table of habits.
//
// A profile says how fast a player taps, how it spends and merges, which rewarded offers it takes,
// whether it walks over to the village, and how long it plays and stays away. Each simulated player
// of a profile draws its own tap rate and time away around the profile's values from its seed, so
// two players of one profile differ the way two people with the same habits do, and a run with the
// same seed is the same run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

// How a player merges the miners in its row.
enum class MergeHabit {
    Greedy,   // merges the first pair it sees, in slot order, as soon as there is one
    Planned,  // merges the lowest pair first, so each merge can feed the next one up
};

// The rewarded offers a player may take (a set of flags).
enum class RewardedOffer : std::uint32_t {
    None = 0,
    WinWheel = 1u << 0,      // the win page's wheel: the reward multiplied for an ad
    UpgradeForAd = 1u << 1,  // a purchase the wallet cannot pay, taken for an ad
    Boost = 1u << 2,         // the timed speed and income boosts of the gameplay page
    OfflineTriple = 1u << 3, // three times the offline earnings for an ad
};
constexpr RewardedOffer operator|(RewardedOffer a, RewardedOffer b) {
    return static_cast<RewardedOffer>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool Has(RewardedOffer set, RewardedOffer offer) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(offer)) != 0;
}

struct PlayerProfile {
    std::string_view name;
    std::string_view description;
    double tapsPerSecond = 4.0;            // taps on the play area
    double bossTapsPerSecond = 8.0;        // taps on the boss page (its strength drains 10 taps' worth a second)
    MergeHabit merge = MergeHabit::Greedy;
    bool buysUpgrades = true;              // speed and income upgrades besides new miners
    RewardedOffer offers = RewardedOffer::None;
    double secondsBetweenAdUpgrades = 120.0;  // an upgrade for an ad at most this often
    int villageEveryLevels = 0;            // a village visit after every Nth won level (0: never), once
                                           // the mine shows the way there: it picks up cash, pays into
                                           // purchase points and lays blocks
    double villageSeconds = 60.0;          // time spent in the village per visit
    double sessionMinutes = 15.0;          // play before leaving, ended at the next level's start
    double awayMinutes = 240.0;            // time away between sessions
    double answersReminder = 0.0;          // chance that a reminder due earlier brings it back then
};

// The profiles that ship (idle, casual, engaged, ad-watcher).
std::span<const PlayerProfile> PlayerProfiles();
std::optional<PlayerProfile> FindPlayerProfile(std::string_view name);
// "idle, casual, ..." for help texts and errors.
std::string PlayerProfileNames();

// One simulated player's own habits: the profile with its tap rates and time away drawn from the
// player's seed (0.75..1.25 and 0.5..1.5 of the profile's values).
PlayerProfile PersonalProfile(const PlayerProfile& profile, std::uint64_t seed);

// Whether the player, away after a session, opens the game when a reminder arrives (the profile's
// chance, drawn from the player's seed and the session's number).
bool AnswersReminder(const PlayerProfile& profile, std::uint64_t seed, int session);

}  // namespace app
