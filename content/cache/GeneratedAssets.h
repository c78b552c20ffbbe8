// content/cache/GeneratedAssets.h — the generated assets that are slow to make (the UI atlas's
// pixels, the synthesised sounds and music) read from the installed engine::AssetCache when a
// whole entry of this build is there, else made and stored for the next run.
//
// Contents
//   GeneratedAssetsKey      the cache key of this build: version, generator fingerprint, fonts
//   LoadOrMake              the one path every cached asset takes
//   Pack/Unpack*            the payload formats: pixels, clips (little-endian, raw samples)
//   ForgetGeneratedAssets   drops the in-memory copies (tests: the next use asks the cache)
//
// A cached asset is the same bytes the generator made, so a game with the cache draws and
// computes exactly what a game without it does; a payload that does not unpack whole (any
// damage the checksum missed, a shape that no longer fits) is made again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content {

// The game's version, the fingerprint of the generators' sources and the fonts' sizes and
// times: a cache made by any other build, or before a font package changed, never answers.
std::string GeneratedAssetsKey();

// Reads `name` from the current cache and unpacks it (`unpack(payload)` → optional<T>); on a
// miss or a payload that does not unpack, makes the asset, stores `pack(asset)` and returns it.
// With no cache installed it only makes it.
template <class Make, class Pack, class Unpack>
auto LoadOrMake(std::string_view name, Make make, Pack pack, Unpack unpack) -> decltype(make());

std::string PackPixels(int width, int height, const std::vector<std::uint8_t>& rgba);
// False unless the payload holds exactly width × height RGBA pixels.
bool UnpackPixels(std::string_view payload, int width, int height, std::vector<std::uint8_t>& rgba);

std::string PackClips(const std::vector<engine::AudioClipPtr>& clips);
std::optional<std::vector<engine::AudioClipPtr>> UnpackClips(std::string_view payload);

// Drops the process's in-memory atlas and clips, so the next use reads the cache (or makes
// them) again. Objects that hold the old ones keep them. Tests only; main thread.
void ForgetGeneratedAssets();

// Registers a forget hook run by ForgetGeneratedAssets (each generator's memo adds one).
void OnForgetGeneratedAssets(std::function<void()> forget);

}  // namespace content

// ---- implementation ----

namespace content::detail {
bool CacheInstalled();
bool LoadCached(std::string_view name, const std::function<bool(std::string_view)>& use);
void StoreCached(std::string_view name, const std::string& payload);
void ReportBadPayload(std::string_view name);
}  // namespace content::detail

template <class Make, class Pack, class Unpack>
auto content::LoadOrMake(std::string_view name, Make make, Pack pack, Unpack unpack) -> decltype(make()) {
    if (!detail::CacheInstalled()) return make();
    std::optional<decltype(make())> cached;
    bool read = false;
    detail::LoadCached(name, [&](std::string_view payload) {
        read = true;
        cached = unpack(payload);
        return cached.has_value();
    });
    if (cached) return std::move(*cached);
    if (read) detail::ReportBadPayload(name);
    auto asset = make();
    detail::StoreCached(name, pack(asset));
    return asset;
}
