// platform/gameanalytics/GameAnalytics.h — the game-analytics SDK: progression, design, ad and
// impression events.
//
// GameAnalytics is the narrow interface a phone build implements with the vendor's SDK.
// FileGameAnalytics is the desktop stand-in: every event it would send is appended as one JSON
// object per line to "gameanalytics.jsonl" in the persistent-data folder, so a person or a test
// can read what was sent. Like the real SDK it sends nothing before Initialize (such events are
// dropped with a warning) and warns on a second Initialize. The game and secret keys are
// secrets: kept, never written or logged. Main thread only.
//
// Line format (members in this order; "ts" is whole seconds since 1970-01-01 UTC on the
// engine's wall clock):
//   {"ts":..,"build":..,"category":"progression","status":"Start","progression01":..,"progression02":..,"progression03":..[,"score":..]}
//   {"ts":..,"build":..,"category":"design","eventId":..[,"value":..][,"fields":{..}]}
//   {"ts":..,"build":..,"category":"ads","action":"Show","adType":"RewardedVideo","network":..,"placement":..}
//   {"ts":..,"build":..,"category":"impression","network":..,"adFormat":..,"revenue":..,"placement":..}
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/JsonLinesFile.h"

namespace platform {

class AdNetwork;

enum class GAProgressionStatus : std::int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class GAAdAction : std::int32_t { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4, Request = 5, Loaded = 6 };
enum class GAAdType : std::int32_t { Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6 };

std::string_view ToString(GAProgressionStatus status);
std::string_view ToString(GAAdAction action);
std::string_view ToString(GAAdType type);

class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;

    virtual void ConfigureKeys(const std::string& gameKey, const std::string& secretKey) = 0;
    virtual void ConfigureBuild(const std::string& build) = 0;
    virtual void SetEnabledInfoLog(bool enabled) = 0;
    virtual void SetEnabledVerboseLog(bool enabled) = 0;
    // Reports every impression of the ad network (its revenue events) as impression events.
    virtual void SubscribeToAdImpressions(AdNetwork& network) = 0;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    // An empty progression02/03 is not sent as a level; a score is sent only when given.
    virtual void AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02 = "", const std::string& progression03 = "",
                                     std::optional<int> score = std::nullopt) = 0;
    // `fields`: an object of custom fields, or null for none.
    virtual void AddDesignEvent(const std::string& eventId, std::optional<float> value = std::nullopt,
                                const nlohmann::json& fields = nullptr) = 0;
    virtual void AddAdEvent(GAAdAction action, GAAdType type, const std::string& network, const std::string& placement) = 0;

    // The SDK the game uses: a FileGameAnalytics unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static GameAnalytics& Current();
    static void SetCurrent(GameAnalytics* analytics);
};

class FileGameAnalytics final : public GameAnalytics {
public:
    // Empty: "gameanalytics.jsonl" in the persistent-data folder, resolved at each write.
    explicit FileGameAnalytics(std::filesystem::path file = {});
    ~FileGameAnalytics() override;
    FileGameAnalytics(const FileGameAnalytics&) = delete;
    FileGameAnalytics& operator=(const FileGameAnalytics&) = delete;

    void ConfigureKeys(const std::string& gameKey, const std::string& secretKey) override;
    void ConfigureBuild(const std::string& build) override { build_ = build; }
    void SetEnabledInfoLog(bool enabled) override { infoLog_ = enabled; }
    void SetEnabledVerboseLog(bool enabled) override { verboseLog_ = enabled; }
    void SubscribeToAdImpressions(AdNetwork& network) override;
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }

    void AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                             const std::string& progression02 = "", const std::string& progression03 = "",
                             std::optional<int> score = std::nullopt) override;
    void AddDesignEvent(const std::string& eventId, std::optional<float> value = std::nullopt,
                        const nlohmann::json& fields = nullptr) override;
    void AddAdEvent(GAAdAction action, GAAdType type, const std::string& network, const std::string& placement) override;

    std::filesystem::path Path() const { return records_.Path(); }
    std::uint64_t WrittenCount() const { return records_.WrittenCount(); }
    bool InfoLogEnabled() const { return infoLog_; }
    bool VerboseLogEnabled() const { return verboseLog_; }
    bool HasKeys() const { return !gameKey_.empty() && !secretKey_.empty(); }
    // Back to a fresh SDK (not initialised, no keys, no subscriptions); the file is kept.
    void Reset();

private:
    nlohmann::ordered_json Begin(const char* category) const;
    void Write(const nlohmann::ordered_json& line);
    bool Ready(std::string_view what) const;

    JsonLinesFile records_;
    std::string gameKey_, secretKey_, build_;
    bool infoLog_ = true, verboseLog_ = false;
    bool initialized_ = false;
    // Handed to the impression listeners so they go quiet once this object is gone.
    std::shared_ptr<FileGameAnalytics*> self_;
    const AdNetwork* subscribedTo_ = nullptr;
};

}  // namespace platform
