/*
 * Turns named haptic patterns into a bounded record and into rumble on SDL game controllers, and
 * holds the pointer that decides which device the process uses. The recording device stores a
 * request first, then uses the pattern's number to pick a motor shape and passes it to Rumble,
 * which starts SDL's controller support if needed, brings its set of open controllers up to date
 * and drives the motors. The enum value is the index into both the name table and the shape table,
 * so the order of all three must stay the same.
 */
#include "platform/haptics/HapticsDevice.h"

#include <SDL.h>

#include <array>
#include <map>

#include "engine/core/Log.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 10> kPatternNames = {
    "Selection", "Success", "Warning", "Failure", "LightImpact", "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None",
};

// How each pattern feels on a controller: low- and high-frequency motor strength (0..1) and length.
struct RumbleShape {
    float low, high;
    std::uint32_t milliseconds;
};
// One entry fewer than the names: None has the value 9, which falls outside this table, and the
// bounds check in PlayPattern makes it silent.
constexpr std::array<RumbleShape, 9> kShapes = {{
    {0.00f, 0.30f, 15},   // Selection
    {0.40f, 0.60f, 60},   // Success
    {0.50f, 0.50f, 80},   // Warning
    {0.80f, 0.60f, 120},  // Failure
    {0.15f, 0.35f, 20},   // LightImpact
    {0.35f, 0.55f, 30},   // MediumImpact
    {0.70f, 0.80f, 45},   // HeavyImpact
    {0.20f, 1.00f, 15},   // RigidImpact
    {0.30f, 0.10f, 40},   // SoftImpact
}};

// Scales to SDL's 16-bit motor range and drops the fraction: 0.5 gives 32767 and 1.0 gives 65535.
// Strengths must stay within 0..1, because a result outside the target type is undefined.
std::uint16_t motor(float strength) { return static_cast<std::uint16_t>(strength * 65535.0f); }

HapticsDevice*& installed() {
    static HapticsDevice* device = nullptr;
    return device;
}

}  // namespace

std::string_view ToString(HapticPattern pattern) {
    // A negative value wraps to a huge index, so the single comparison below rejects both ends of
    // the range.
    const auto i = static_cast<std::size_t>(pattern);
    return i < kPatternNames.size() ? kPatternNames[i] : std::string_view{};
}

HapticsDevice& HapticsDevice::Current() {
    // Never destroyed: it may hold SDL controllers, and SDL is gone by the time statics die.
    static auto* fallback = new RecordingHapticsDevice(true);
    HapticsDevice* device = installed();
    return device ? *device : *fallback;
}

void HapticsDevice::SetCurrent(HapticsDevice* device) { installed() = device; }

bool HapticsDevice::HasInstalled() { return installed() != nullptr; }

// The game controllers SDL knows about, opened on demand and closed when detached.
struct RecordingHapticsDevice::Rumble {
    bool initialised = false;  // we started SDL's controller subsystem, so we stop it
    bool unavailable = false;
    // Keyed by instance id, which stays with a controller while it is connected; device indices
    // shift as others come and go.
    std::map<SDL_JoystickID, SDL_GameController*> open;

    ~Rumble() {
        for (auto& entry : open) SDL_GameControllerClose(entry.second);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool Ready() {
        if (unavailable) return false;
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
                engine::Log::Infof("Haptics: no game controller support ({}); patterns are only recorded.", SDL_GetError());
                unavailable = true;
                return false;
            }
            initialised = true;
        }
        return true;
    }

    void Refresh() {
        SDL_GameControllerUpdate();
        for (auto it = open.begin(); it != open.end();) {
            if (SDL_GameControllerGetAttached(it->second)) {
                ++it;
            } else {
                SDL_GameControllerClose(it->second);
                it = open.erase(it);
            }
        }
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (!SDL_IsGameController(i)) continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            // Opening a controller again would raise SDL's reference count, and the single close
            // above would then not release it.
            if (id < 0 || open.count(id)) continue;
            if (SDL_GameController* controller = SDL_GameControllerOpen(i)) open.emplace(id, controller);
        }
    }

    void Play(const RumbleShape& shape, int controllerId) {
        if (!Ready()) return;
        Refresh();
        for (auto& [id, controller] : open)
            if (controllerId < 0 || controllerId == id)
                SDL_GameControllerRumble(controller, motor(shape.low), motor(shape.high), shape.milliseconds);  // unsupported: ignored
    }
};

RecordingHapticsDevice::RecordingHapticsDevice(bool rumbleControllers) : rumbleControllers_(rumbleControllers) {}
// Defined here because unique_ptr needs the complete Rumble type to delete it.
RecordingHapticsDevice::~RecordingHapticsDevice() = default;

void RecordingHapticsDevice::PlayPattern(HapticPattern pattern, const HapticOptions& options) {
    // Recorded before the early return below, so None and devices without rumble are logged too.
    records_.push_back({pattern, options.defaultToRegularVibrate, options.alsoRumble, options.controllerId});
    if (records_.size() > kKeptRecords) records_.pop_front();
    ++playedCount_;

    // The controller stands in for the phone's motor, so every real pattern rumbles it.
    const auto index = static_cast<std::size_t>(pattern);
    if (!rumbleControllers_ || index >= kShapes.size()) return;
    if (!rumble_) rumble_ = std::make_unique<Rumble>();
    rumble_->Play(kShapes[index], options.controllerId);
}

void RecordingHapticsDevice::ClearRecords() {
    records_.clear();
    playedCount_ = 0;
}

}  // namespace platform
