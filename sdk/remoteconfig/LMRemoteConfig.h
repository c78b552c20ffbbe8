// sdk/remoteconfig/LMRemoteConfig.h — the static remote-config facade of the publisher SDK.
//
// The game registers its keys with local defaults (SetDefaultValues), asks for a fetch
// (FetchValue) and reads values back (GetValueByKey). A client module answers behind it: it
// registers the two single handlers (by assignment: the last registration wins; removal only
// removes the owner's own) and listens to `Initialisation`. The value table does not exist until
// a client initialises. Calling SetDefaultValues or FetchValue with no client registered is an
// integration error: it is logged and nothing else happens (the fetch callback does not run).
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/Event.h"
#include "sdk/remoteconfig/RemoteValue.h"

namespace sdk {

class LMRemoteConfig {
public:
    using FetchCallback = std::function<void()>;
    using SetDefaultVariablesHandler = std::function<void(const RemoteDefaults&)>;
    using FetchVariablesHandler = std::function<void(FetchCallback)>;

    static inline engine::Event<> Initialisation;

    static void RegisterSetDefaultVariables(const void* owner, SetDefaultVariablesHandler handler);
    static void RemoveSetDefaultVariables(const void* owner);
    static void RegisterFetchVariables(const void* owner, FetchVariablesHandler handler);
    static void RemoveFetchVariables(const void* owner);

    static void Init();
    static void SetDefaultValues(const RemoteDefaults& defaults);
    static void FetchValue(FetchCallback callback);

    // nullopt when the table does not exist yet or does not hold the key.
    static std::optional<RemoteValue> GetValueByKey(std::string_view key);
    // The table, or nullptr before a client initialised it.
    static RemoteValues* GetValuesDictionary();
    // Creates the (empty) table if there is none; the client's initialisation.
    static RemoteValues& CreateValuesDictionary();

    // Forgets the table, the handlers and the listeners (tests start several engines per process).
    static void ResetProcessState();
};

}  // namespace sdk
