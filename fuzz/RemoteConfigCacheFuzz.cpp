// The A/B-test client's cache file as a damaged disk or an edited install could leave it: a start
// without an answer reads it and applies it, and the file left behind is always a JSON object.
#include "engine/core/Files.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sdk::LMCorvaneRC& client = fuzzing::RemoteConfigClient();
    fuzzing::WriteFile(sdk::RemoteConfigCache::CachePath(), fuzzing::Text(data, size));
    bool called = false;
    client.OnFailure("replayed", [&called] { called = true; });
    if (!called) __builtin_trap();  // the start always goes on
    const engine::FileRead after = engine::ReadRegularFile(sdk::RemoteConfigCache::CachePath());
    if (after.Ok() && !nlohmann::json::accept(after.bytes)) __builtin_trap();
    return 0;
}
