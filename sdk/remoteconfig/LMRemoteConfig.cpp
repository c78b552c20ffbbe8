/*
 * Holds the process-wide state behind the static facade: one slot for each of the two handlers,
 * tagged with the pointer of its owner, and the value table. Setting defaults and fetching are
 * forwarded to the handler in the slot, while reads go straight to the table without involving a
 * client.
 */
#include "sdk/remoteconfig/LMRemoteConfig.h"

#include "engine/core/Log.h"

namespace sdk {

namespace {

struct Handlers {
    // Owner pointers are only compared, never dereferenced.
    const void* defaultsOwner = nullptr;
    LMRemoteConfig::SetDefaultVariablesHandler setDefaultVariables;
    const void* fetchOwner = nullptr;
    LMRemoteConfig::FetchVariablesHandler fetchVariables;
    std::optional<RemoteValues> values;
};

// Built on first use, so it does not depend on the order in which other files' statics are
// initialised.
Handlers& State() {
    static Handlers state;
    return state;
}

}  // namespace

void LMRemoteConfig::RegisterSetDefaultVariables(const void* owner, SetDefaultVariablesHandler handler) {
    State().defaultsOwner = owner;
    State().setDefaultVariables = std::move(handler);
}

void LMRemoteConfig::RemoveSetDefaultVariables(const void* owner) {
    // If A registers, then B, a late removal by A finds B here and leaves B's handler in place.
    if (State().defaultsOwner != owner) return;
    State().defaultsOwner = nullptr;
    State().setDefaultVariables = nullptr;
}

void LMRemoteConfig::RegisterFetchVariables(const void* owner, FetchVariablesHandler handler) {
    State().fetchOwner = owner;
    State().fetchVariables = std::move(handler);
}

void LMRemoteConfig::RemoveFetchVariables(const void* owner) {
    if (State().fetchOwner != owner) return;
    State().fetchOwner = nullptr;
    State().fetchVariables = nullptr;
}

void LMRemoteConfig::Init() { Initialisation.Raise(); }

void LMRemoteConfig::SetDefaultValues(const RemoteDefaults& defaults) {
    // A copy: the handler may re-register itself while it runs.
    auto handler = State().setDefaultVariables;
    if (!handler) {
        engine::Log::Error("[LMRemoteConfig] SetDefaultValues called with no remote-config client registered.");
        return;
    }
    handler(defaults);
}

void LMRemoteConfig::FetchValue(FetchCallback callback) {
    // Copied as in SetDefaultValues: replacing the stored handler during the call would destroy
    // the function being run.
    auto handler = State().fetchVariables;
    if (!handler) {
        engine::Log::Error("[LMRemoteConfig] FetchValue called with no remote-config client registered.");
        return;
    }
    handler(std::move(callback));
}

std::optional<RemoteValue> LMRemoteConfig::GetValueByKey(std::string_view key) {
    const auto& values = State().values;
    if (!values) return std::nullopt;
    auto it = values->find(key);
    if (it == values->end()) return std::nullopt;
    return it->second;
}

RemoteValues* LMRemoteConfig::GetValuesDictionary() {
    auto& values = State().values;
    return values ? &*values : nullptr;
}

RemoteValues& LMRemoteConfig::CreateValuesDictionary() {
    auto& values = State().values;
    // A repeated call must not emplace again, which would discard the values already held.
    if (!values) values.emplace();
    return *values;
}

void LMRemoteConfig::ResetProcessState() {
    // The event lives outside Handlers, so the assignment below would not clear its listeners.
    Initialisation.Clear();
    State() = Handlers{};
}

}  // namespace sdk
