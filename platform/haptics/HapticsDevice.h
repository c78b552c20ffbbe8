// platform/haptics/HapticsDevice.h — the device haptics plug-in: plays named feedback patterns.
//
// HapticsDevice is the narrow interface a phone build implements with the real plug-in.
// RecordingHapticsDevice is the desktop stand-in: it keeps a record of every pattern played (for
// tests and the automation dump) and, when asked to, rumbles the attached game controllers in
// place of the phone's motor. Controllers are opened lazily on the first pattern; with none
// attached (or no controller support at all) it only records. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class Component;
}

namespace platform {

enum class HapticPattern : std::int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};
std::string_view ToString(HapticPattern pattern);

struct HapticOptions {
    bool defaultToRegularVibrate = true;  // a plain vibration where patterns are not supported
    bool alsoRumble = false;              // also rumble a game controller
    engine::Component* routineHost = nullptr;  // where timed patterns would run; unused by patterns
    int controllerId = -1;                // -1: all controllers
};

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    virtual void PlayPattern(HapticPattern pattern, const HapticOptions& options) = 0;

    // The device the game uses. Without one installed: a process-wide RecordingHapticsDevice
    // that rumbles controllers. The caller of SetCurrent keeps ownership; nullptr restores it.
    static HapticsDevice& Current();
    static void SetCurrent(HapticsDevice* device);
    // Whether a device was installed with SetCurrent (Current() is then not the fallback).
    static bool HasInstalled();
};

class RecordingHapticsDevice final : public HapticsDevice {
public:
    struct Played {
        HapticPattern pattern;
        bool defaultToRegularVibrate;
        bool alsoRumble;
        int controllerId;
    };
    static constexpr std::size_t kKeptRecords = 64;

    explicit RecordingHapticsDevice(bool rumbleControllers);
    ~RecordingHapticsDevice() override;
    RecordingHapticsDevice(const RecordingHapticsDevice&) = delete;
    RecordingHapticsDevice& operator=(const RecordingHapticsDevice&) = delete;

    void PlayPattern(HapticPattern pattern, const HapticOptions& options) override;

    // The latest kKeptRecords patterns, oldest first, and how many were played in all.
    const std::deque<Played>& Records() const { return records_; }
    std::uint64_t PlayedCount() const { return playedCount_; }
    void ClearRecords();

private:
    struct Rumble;
    bool rumbleControllers_;
    std::unique_ptr<Rumble> rumble_;
    std::deque<Played> records_;
    std::uint64_t playedCount_ = 0;
};

}  // namespace platform
