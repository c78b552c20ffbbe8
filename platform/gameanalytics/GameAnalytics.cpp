/*
 * Turns game events and ad impressions into JSON lines appended to a local file. Each event method
 * checks that the object is initialised, starts a line with the common members, adds its own and
 * hands it over for writing. Impressions arrive through a listener on the ad network, which
 * reaches the object by a weak token and passes the same check. A reset swaps that token, clears
 * the configuration and requires a new initialisation and subscription.
 */
#include "platform/gameanalytics/GameAnalytics.h"

#include <fmt/format.h>

#include <array>
#include <string>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/ads/AdNetwork.h"

namespace platform {

namespace {

// These tables are indexed by the enums' numeric values, so the order must match the header:
// GAAdAction::FailedShow is 3 and finds the fourth name. A new enumerator needs its name at the
// same position.
constexpr std::array<std::string_view, 4> kStatusNames = {"Undefined", "Start", "Complete", "Fail"};
constexpr std::array<std::string_view, 7> kActionNames = {"Undefined", "Clicked", "Show", "FailedShow",
                                                          "RewardReceived", "Request", "Loaded"};
constexpr std::array<std::string_view, 7> kTypeNames = {"Undefined", "Video", "RewardedVideo", "Playable",
                                                        "Interstitial", "OfferWall", "Banner"};

template <std::size_t N, class E>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    // A negative value becomes a huge unsigned index, so the single comparison catches both ends;
    // -1 and 99 both give "Undefined".
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : names[0];
}

GameAnalytics*& Installed() {
    static GameAnalytics* analytics = nullptr;
    return analytics;
}

}  // namespace

std::string_view ToString(GAProgressionStatus status) { return NameOf(kStatusNames, status); }
std::string_view ToString(GAAdAction action) { return NameOf(kActionNames, action); }
std::string_view ToString(GAAdType type) { return NameOf(kTypeNames, type); }

// The fallback is created on the first call even when another implementation is installed.
GameAnalytics& GameAnalytics::Current() {
    static auto* fallback = new FileGameAnalytics();  // never destroyed: listeners may outlive statics
    GameAnalytics* analytics = Installed();
    return analytics ? *analytics : *fallback;
}

void GameAnalytics::SetCurrent(GameAnalytics* analytics) { Installed() = analytics; }

FileGameAnalytics::FileGameAnalytics(std::filesystem::path file)
    : records_("GameAnalytics", "gameanalytics.jsonl", std::move(file)), self_(std::make_shared<FileGameAnalytics*>(this)) {}

FileGameAnalytics::~FileGameAnalytics() = default;

void FileGameAnalytics::ConfigureKeys(const std::string& gameKey, const std::string& secretKey) {
    gameKey_ = gameKey;
    secretKey_ = secretKey;
}

// After this, events are dropped again until Initialize is called.
void FileGameAnalytics::Reset() {
    gameKey_.clear();
    secretKey_.clear();
    build_.clear();
    infoLog_ = true;
    verboseLog_ = false;
    initialized_ = false;
    records_.ForgetFailure();
    // A fresh token: listeners of the old subscriptions go quiet.
    self_ = std::make_shared<FileGameAnalytics*>(this);
    // Has to go together with the new token. If the old network were still remembered, subscribing
    // to it again would return early while its old listener is already silent, and no impression
    // would be written.
    subscribedTo_ = nullptr;
}

void FileGameAnalytics::SubscribeToAdImpressions(AdNetwork& network) {
    // Calling again with the network subscribed last adds no second listener, which would write
    // each impression twice.
    if (subscribedTo_ == &network) return;
    subscribedTo_ = &network;
    // The listener holds only a weak token: a network that outlives this object calls nothing.
    network.OnAdRevenuePaid.Add([token = std::weak_ptr<FileGameAnalytics*>(self_)](AdFormat, const std::string&,
                                                                                  const AdInfo& info) {
        std::shared_ptr<FileGameAnalytics*> self = token.lock();
        // Readiness is tested for each impression, not at subscription, so subscribing before
        // Initialize works; impressions paid before it are dropped with a warning.
        if (!self || !(*self)->Ready("impression")) return;
        nlohmann::ordered_json line = (*self)->Begin("impression");
        line["network"] = info.networkName;
        line["adFormat"] = info.adFormat;
        line["revenue"] = info.revenue;
        line["placement"] = info.placement;
        (*self)->Write(line);
    });
}

void FileGameAnalytics::Initialize() {
    // The second call changes nothing; it only warns.
    if (initialized_) {
        engine::Log::Warning("GameAnalytics: already initialised.");
        return;
    }
    // Keys may still arrive after the start (the publisher SDK configures them); the stand-in
    // writes locally either way.
    initialized_ = true;
    engine::Log::Infof("GameAnalytics: initialised; events go to '{}'.", Path().string());
}

bool FileGameAnalytics::Ready(std::string_view what) const {
    if (initialized_) return true;
    engine::Log::Warningf("GameAnalytics: not initialised; the {} event was dropped.", what);
    return false;
}

// The members go in first and ordered_json keeps insertion order, so every line opens with ts,
// build and category whatever the event adds.
nlohmann::ordered_json FileGameAnalytics::Begin(const char* category) const {
    nlohmann::ordered_json line;
    line["ts"] = engine::Time::UnixSeconds();
    line["build"] = build_.empty() ? engine::Device::Version() : build_;  // the app's version until configured
    line["category"] = category;
    return line;
}

void FileGameAnalytics::Write(const nlohmann::ordered_json& line) {
    const std::string text = records_.Append(line);
    // The verbose log echoes the text that Append returned, and skips it when that is empty.
    if (verboseLog_ && !text.empty()) engine::Log::Info("GameAnalytics: " + text);
}

void FileGameAnalytics::AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                                            const std::string& progression02, const std::string& progression03,
                                            std::optional<int> score) {
    if (!Ready("progression")) return;
    nlohmann::ordered_json line = Begin("progression");
    line["status"] = std::string(ToString(status));
    line["progression01"] = progression01;
    // Empty levels are left out of the line rather than written as empty strings.
    if (!progression02.empty()) line["progression02"] = progression02;
    // The third level needs the second: "world1", "" and "boss" write only progression01.
    if (!progression02.empty() && !progression03.empty()) line["progression03"] = progression03;
    // Tests whether a score was given, not its value, so a score of 0 is written.
    if (score) line["score"] = *score;
    Write(line);
}

void FileGameAnalytics::AddDesignEvent(const std::string& eventId, std::optional<float> value, const nlohmann::json& fields) {
    if (!Ready("design")) return;
    // Comes after the readiness check, so before Initialize an empty id gives only the warning.
    if (eventId.empty()) {
        engine::Log::Error("GameAnalytics: a design event needs an id; dropped.");
        return;
    }
    nlohmann::ordered_json line = Begin("design");
    line["eventId"] = eventId;
    // The shortest text that reads back as the same float (0.1, not 0.10000000149011612).
    if (value) line["value"] = std::stod(fmt::format("{}", *value));
    // Null, arrays, plain values and an empty object all leave the member out.
    if (fields.is_object() && !fields.empty()) line["fields"] = fields;
    Write(line);
}

// Network and placement are written even when empty, unlike the optional levels of a progression
// event.
void FileGameAnalytics::AddAdEvent(GAAdAction action, GAAdType type, const std::string& network, const std::string& placement) {
    if (!Ready("ad")) return;
    nlohmann::ordered_json line = Begin("ads");
    line["action"] = std::string(ToString(action));
    line["adType"] = std::string(ToString(type));
    line["network"] = network;
    line["placement"] = placement;
    Write(line);
}

}  // namespace platform
