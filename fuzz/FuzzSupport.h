// fuzz/FuzzSupport.h — what the fuzz targets share: a private data folder, a quiet log, an
// engine on the simulated clock for targets that need components, and the A/B-test client.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"

namespace fuzzing {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A fresh folder for the whole run (the process is the fuzzer's), used as the data folder. In
// memory where the machine has such a folder: the game syncs its writes, a disk would set the pace.
inline const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "gravelorn-fuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        std::filesystem::path path = made ? made : "gravelorn-fuzz";
        engine::Device::SetPersistentDataPath(path);
        // A copy that outlives every static: the handler runs after this function's statics die.
        static const std::filesystem::path* doomed = new std::filesystem::path(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*doomed, ignored);
        });
        return path;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Logging to the terminal a million times only slows the run; errors are what a run expects.
inline void Quiet() { engine::Log::SetEcho(false); }

// Never destroyed: the process ends inside the fuzzer, after the engine's own statics are gone.
inline engine::Engine& SimulatedEngine() {
    static engine::Engine* engine = new engine::Engine(std::make_unique<engine::SimulatedClock>(1.0 / 60.0));
    return *engine;
}

// One A/B-test client over the remote switches' defaults, made once per process.
inline sdk::LMCorvaneRC& RemoteConfigClient() {
    static sdk::LMCorvaneRC* client = [] {
        Quiet();
        DataFolder();
        SimulatedEngine();
        sdk::LMRemoteConfig::CreateValuesDictionary();
        sdk::LMRemoteConfig::SetDefaultValues({{"int_delay", 60}, {"gems_enabled", false}, {"meta_type", 0}});
        return engine::GameObject::Create("Client")->AddComponent<sdk::LMCorvaneRC>();
    }();
    return *client;
}

}  // namespace fuzzing
