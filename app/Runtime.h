// app/Runtime.h — one running game: the engine with every facility plugged into its frame loop,
// the store in the persistent-data folder, the registered scenes and prefabs, and the boot scene.
//
// The executable makes one; the acceptance tests make their own, headless, in a temporary folder,
// and drive it through the same automation code the executable reads from standard input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/LoadingPictures.h"
#include "engine/core/AssetCache.h"

namespace engine {
class Engine;
class Renderer;
class Window;
class KeyValueStore;
class TweenManager;
class AudioSystem;
class SimulatedClock;
}  // namespace engine

namespace content {
class AssetWarmUp;
}  // namespace content

namespace platform {
class AdNetwork;
class AdBidder;
class AttributionSdk;
class CloudAnalytics;
class GameAnalytics;
class LocalNotifications;
class LocalRatingPrompt;
class RecordingHapticsDevice;
class SocialSdk;
}  // namespace platform

namespace app {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;    // empty: the default persistent-data folder
    std::optional<std::uint64_t> seed;
    std::string firstScene;           // empty: boot normally from InitScene
    bool developer = false;           // developer shortcuts and cheats
    // No outside web services: the SDK's service addresses are cleared, so the start-up takes its
    // offline path at once and deterministically (tests, the balance simulator).
    bool offline = false;
    // Pixels of the window (windowed) or of the screen the game lays out and draws for (headless);
    // zero keeps the defaults (a 540×960 window, a 1080×1920 headless screen).
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;  // windowed runs: fill the desktop (F11 switches at any time)
    // Generated assets (the UI atlas, the sounds, the caves) are read from and written to the
    // "cache" folder of the data folder; false makes them afresh and touches no cache.
    bool assetCache = true;
    // The 3D picture's resolution as a fraction of the screen's in each direction (0.25..1), the
    // UI always at full resolution. 0 lets the renderer choose: full on a GPU and for headless
    // screenshots, about 540×960 pixels of 3D on software GL in a window.
    float renderScale = 0.0f;
    // Windowed: frames wait for the display (every Nth refresh, keeping near the game's frame
    // rate on a faster display); off, the loop holds the game's frame rate by itself.
    bool vsync = true;
};

// Reads "WxH" (e.g. "1080x2400") into the two sizes; false, with the sizes untouched, for anything
// else or a side outside 1..8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

class Runtime {
public:
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Loads the first scene (InitScene, or the one the options name).
    void Start();
    // One frame: window events (windowed), then the engine's frame.
    void Frame();
    // The player quits: every component hears the application quit (once), and the store is
    // written. A game torn down without it ends like a killed process.
    void Quit();
    // Renders the current state into a PNG. Headless runs draw nothing every frame; for a
    // screenshot they render one frame with software GL on an offscreen context.
    bool Screenshot(const std::filesystem::path& path, std::string& error);

    engine::Engine& Engine() { return *engine_; }
    engine::KeyValueStore& Store() { return *store_; }
    // The simulated clock of a headless run; nullptr in a windowed run.
    engine::SimulatedClock* SimulatedClock() { return simulatedClock_; }
    // Whether the window's buffer swap already paces the frames (vsync on a shown window), so the
    // loop must not wait on top of it; it then holds them near the game's frame rate.
    bool SwapPacesFrames() const;
    // The last frame was one of the loading screen's first frames, which the loop runs without
    // waiting for the frame-rate tick (see LoadingPictures.h).
    bool LoadingUnpaced() const { return loadingUnpaced_; }
    const Options& GetOptions() const { return options_; }
    // The cache of generated assets this game reads and fills; nullptr without one.
    const engine::AssetCache* GeneratedAssetCache() const { return assetCache_.get(); }
    // The mining level is up and takes input: `Level` is the active scene, its blocks exist and
    // the HUD's buy button is live. The boot is measured to the first frame where this holds.
    bool LevelInteractive();

private:
    Options options_;
    std::unique_ptr<engine::AssetCache> assetCache_;
    std::unique_ptr<engine::AssetCache::Scope> assetCacheScope_;
    std::unique_ptr<content::AssetWarmUp> assetWarmUp_;  // uses the cache: joined before it goes
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::TweenManager> tweens_;
    std::unique_ptr<engine::AudioSystem> audio_;
    // Stand-ins of the outside SDKs, installed as current for the game's lifetime.
    std::unique_ptr<platform::AdNetwork> adNetwork_;
    std::unique_ptr<platform::AdBidder> adBidder_;
    std::unique_ptr<platform::GameAnalytics> gameAnalytics_;
    std::unique_ptr<platform::SocialSdk> socialSdk_;
    std::unique_ptr<platform::CloudAnalytics> cloudAnalytics_;
    std::unique_ptr<platform::LocalNotifications> notifications_;
    std::unique_ptr<platform::AttributionSdk> attribution_;
    std::unique_ptr<platform::LocalRatingPrompt> ratingPrompt_;
    std::unique_ptr<platform::RecordingHapticsDevice> haptics_;  // headless: records, rumbles nothing
    std::unique_ptr<engine::Window> window_;        // the game's window, or the offscreen one
    std::unique_ptr<engine::Renderer> renderer_;    // draws every frame (null when headless)
    std::unique_ptr<engine::Renderer> shotRenderer_; // headless screenshots only
    std::unique_ptr<engine::Engine> engine_;
    engine::SimulatedClock* simulatedClock_ = nullptr;
    bool quitSent_ = false;
    int swapInterval_ = -1;  // the vsync interval asked of the window, -1 not yet
    LoadingPictures::Clock::time_point started_;  // windowed: the loading screen's pacing
    LoadingPictures loadingPictures_;
    bool loadingUnpaced_ = false;
};

}  // namespace app
