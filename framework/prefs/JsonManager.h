// framework/prefs/JsonManager.h — the JSON service and its exchangeable clients.
//
// JsonClient is a component on a prefab named in the settings asset (optionalManagers.jsonClient):
// "LibraryJsonClient" (general-purpose reading and writing) or "EngineJsonClient" (the engine
// utility's object-only behaviour); see IJsonConverter.h. JsonManager is the service on the object
// "JsonManager" that hands the configured client out. With no client configured (or its prefab
// missing) the general-purpose converter is used, so the data service always has one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "framework/prefs/IJsonConverter.h"

namespace framework {

class JsonClient : public engine::Component, public IJsonConverter {};

class LibraryJsonClient : public JsonClient {
public:
    std::string WriteText(const nlohmann::json& value) const override;
    std::optional<nlohmann::json> ReadText(std::string_view text, const nlohmann::json& defaults) const override;
};

class EngineJsonClient : public JsonClient {
public:
    std::string WriteText(const nlohmann::json& value) const override;
    std::optional<nlohmann::json> ReadText(std::string_view text, const nlohmann::json& defaults) const override;
};

class JsonManager : public engine::Component {
public:
    static JsonManager* Instance() { return instance_.Get(); }

    // The configured client, or the general-purpose converter when none is configured.
    const IJsonConverter& GetJsonClient() const;
    // The configured client component itself; nullptr when none is configured.
    JsonClient* ConfiguredClient() const { return jsonClient_.Get(); }
    // Reads the client named in the settings asset.
    void Init();

    template <class T>
    std::string Serialize(const T& value) const { return GetJsonClient().Serialize(value); }
    template <class T>
    std::optional<T> Deserialize(std::string_view text) const { return GetJsonClient().template Deserialize<T>(text); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::Ref<JsonClient> jsonClient_;
    static engine::Ref<JsonManager> instance_;
};

}  // namespace framework
