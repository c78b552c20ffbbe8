// The A/B-test client's cache file as a damaged disk or an edited install could leave it: a start
// without an answer reads it and applies it, and the file left behind is always a JSON object.
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"

namespace {

sdk::LMCorvaneRC& Client() {
    static sdk::LMCorvaneRC* client = [] {
        fuzzing::Quiet();
        fuzzing::DataFolder();
        fuzzing::SimulatedEngine();
        sdk::LMRemoteConfig::CreateValuesDictionary();
        sdk::LMRemoteConfig::SetDefaultValues({{"int_delay", 60}, {"gems_enabled", false}, {"meta_type", 0}});
        return engine::GameObject::Create("Client")->AddComponent<sdk::LMCorvaneRC>();
    }();
    return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sdk::LMCorvaneRC& client = Client();
    fuzzing::WriteFile(sdk::RemoteConfigCache::CachePath(), fuzzing::Text(data, size));
    bool called = false;
    client.OnFailure("replayed", [&called] { called = true; });
    if (!called) __builtin_trap();  // the start always goes on
    const engine::FileRead after = engine::ReadRegularFile(sdk::RemoteConfigCache::CachePath());
    if (after.Ok() && !nlohmann::json::accept(after.bytes)) __builtin_trap();
    return 0;
}
