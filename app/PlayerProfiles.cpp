/*
 * Holds the fixed table of scripted-player habits, looks profiles up by exact name and derives one
 * player's own variant from a seed. Each random draw works on a state local to the calling
 * function, so nothing is shared between players or calls and the same arguments give the same
 * result. PersonalProfile leaves the reminder chance as it is, so AnswersReminder replies alike
 * for a base profile and its personal copy.
 */
#include "app/PlayerProfiles.h"

#include <array>

namespace app {

namespace {

// Fields left out take the header's defaults: idle names no villageEveryLevels, gets 0 and makes
// no visits. The initialisers must keep the order in which PlayerProfile declares its fields.
constexpr std::array kProfiles{
    PlayerProfile{
        .name = "idle",
        .description = "lets the miners work: taps now and then, merges greedily, no ads, long breaks",
        .tapsPerSecond = 0.5,
        .bossTapsPerSecond = 4.0,
        .merge = MergeHabit::Greedy,
        .buysUpgrades = false,
        .offers = RewardedOffer::None,
        .sessionMinutes = 10.0,
        .awayMinutes = 480.0,
        .answersReminder = 0.1,
    },
    PlayerProfile{
        .name = "casual",
        .description = "taps steadily, merges greedily, spins the win wheel, visits the village every third level, plays a few levels a sitting",
        .tapsPerSecond = 3.0,
        .bossTapsPerSecond = 8.0,
        .merge = MergeHabit::Greedy,
        .buysUpgrades = true,
        .offers = RewardedOffer::WinWheel,
        .villageEveryLevels = 3,
        .villageSeconds = 45.0,
        .sessionMinutes = 15.0,
        .awayMinutes = 240.0,
        .answersReminder = 0.3,
    },
    PlayerProfile{
        .name = "engaged",
        .description = "taps fast, plans its merges, takes the wheel and boosts, builds in the village every other level, long sittings, short breaks",
        .tapsPerSecond = 6.0,
        .bossTapsPerSecond = 12.0,
        .merge = MergeHabit::Planned,
        .buysUpgrades = true,
        .offers = RewardedOffer::WinWheel | RewardedOffer::Boost | RewardedOffer::OfflineTriple,
        .villageEveryLevels = 2,
        .villageSeconds = 90.0,
        .sessionMinutes = 40.0,
        .awayMinutes = 60.0,
        .answersReminder = 0.0,
    },
    PlayerProfile{
        .name = "ad-watcher",
        .description = "takes every rewarded offer it is shown, upgrades for ads every minute",
        .tapsPerSecond = 3.0,
        .bossTapsPerSecond = 8.0,
        .merge = MergeHabit::Greedy,
        .buysUpgrades = true,
        .offers = RewardedOffer::WinWheel | RewardedOffer::UpgradeForAd | RewardedOffer::Boost |
                  RewardedOffer::OfflineTriple,
        .secondsBetweenAdUpgrades = 60.0,
        .villageEveryLevels = 3,
        .villageSeconds = 45.0,
        .sessionMinutes = 20.0,
        .awayMinutes = 120.0,
        .answersReminder = 0.5,
    },
};

// splitmix64: a tiny generator with the same output on every platform, so a seed names one player.
std::uint64_t nextRandom(std::uint64_t& state) {
    // Advances the caller's state, so the next draw differs. The sums and products are meant to
    // wrap at 64 bits.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double uniform(std::uint64_t& state, double low, double high) {
    // The top 53 bits, as many as a double holds exactly, are scaled to a value from 0 up to but
    // not including 1.
    const double unit = static_cast<double>(nextRandom(state) >> 11) * 0x1.0p-53;
    return low + (high - low) * unit;
}

}  // namespace

std::span<const PlayerProfile> PlayerProfiles() { return kProfiles; }

std::optional<PlayerProfile> FindPlayerProfile(std::string_view name) {
    for (const PlayerProfile& p : kProfiles)
        if (p.name == name) return p;
    return std::nullopt;
}

std::string PlayerProfileNames() {
    std::string out;
    for (const PlayerProfile& p : kProfiles) {
        if (!out.empty()) out += ", ";
        out += p.name;
    }
    return out;
}

PlayerProfile PersonalProfile(const PlayerProfile& profile, std::uint64_t seed) {
    std::uint64_t state = seed;
    PlayerProfile own = profile;
    // The order of draws is part of the result: one added before the time away would change every
    // seeded player's breaks. A casual player with pace 1.2 taps 3.6 times a second, and 9.6 on
    // the boss.
    const double pace = uniform(state, 0.75, 1.25);  // a quick player is quick on the boss too
    own.tapsPerSecond = profile.tapsPerSecond * pace;
    own.bossTapsPerSecond = profile.bossTapsPerSecond * pace;
    own.awayMinutes = profile.awayMinutes * uniform(state, 0.5, 1.5);
    return own;
}

bool AnswersReminder(const PlayerProfile& profile, std::uint64_t seed, int session) {
    // Built afresh from seed and session number, so the answer for session 5 does not depend on
    // which sessions were asked before.
    std::uint64_t state = seed ^ (0xA5A5A5A5ull + static_cast<std::uint64_t>(session) * 0x9E3779B97F4A7C15ull);
    // The draw can be 0 but not 1, so a chance of 0.0 never answers and a chance of 1.0 would
    // always answer.
    return uniform(state, 0.0, 1.0) < profile.answersReminder;
}

}  // namespace app
