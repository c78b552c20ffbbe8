// The A/B-test service's answer, as a hostile network could send it, merged with a cache that
// holds a configuration and a running test: the callback always runs and the cache stays JSON.
#include "engine/core/Files.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"

namespace {

constexpr std::string_view kCache =
    R"({"":{},"base":{"type":"CONFIG","name":"base","params":{"int_delay":45}},)"
    R"("B":{"type":"ABTEST","name":"B","id":2,"endTs":"2099-01-01T00:00:00Z","params":{"gems_enabled":true}}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sdk::LMCorvaneRC& client = fuzzing::RemoteConfigClient();
    fuzzing::WriteFile(sdk::RemoteConfigCache::CachePath(), kCache);
    engine::HttpResponse response;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    bool called = false;
    client.OnResponse(response, [&called] { called = true; });
    if (!called) __builtin_trap();
    const engine::FileRead after = engine::ReadRegularFile(sdk::RemoteConfigCache::CachePath());
    if (!after.Ok() || !nlohmann::json::accept(after.bytes)) __builtin_trap();
    return 0;
}
