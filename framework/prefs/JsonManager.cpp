/*
 * Converts JSON values to text and back in two flavours and hands out the one in use. The library
 * flavour takes any JSON value; the engine flavour writes and reads objects only, and lays the
 * fields it reads over the caller's defaults. The converter and client classes of a flavour
 * forward to the same free function, so both behave alike. JsonManager finds its client in Init,
 * which Awake runs after a successful claim of the service instance, and GetJsonClient falls back
 * to the shared library converter while that reference is empty.
 */
#include "framework/prefs/JsonManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/helpers/ServiceInstance.h"

namespace framework {

namespace {

// Stored texts come from disk, so they are read like any outside input.
std::optional<nlohmann::json> parse(std::string_view text) {
    std::string why;
    std::optional<nlohmann::json> j = engine::ParseJsonInput(text, why);
    if (!j) engine::Log::Errorf("JSON: the text does not parse ({}).", why);
    return j;
}

// Fields of `over` replace those of `base`; nested objects merge field by field.
void mergeInto(nlohmann::json& base, const nlohmann::json& over) {
    // Both arguments must be objects, since key() and base[key] throw on other kinds. Example:
    // base {"a":1,"b":{"x":1,"y":2}} with over {"b":{"y":5},"c":3} becomes
    // {"a":1,"b":{"x":1,"y":5},"c":3}.
    for (auto it = over.begin(); it != over.end(); ++it) {
        auto found = base.find(it.key());
        if (found != base.end() && found->is_object() && it->is_object()) {
            mergeInto(*found, *it);
        } else {
            // Arrays, scalars and null replace the old value whole, so an explicit null in `over`
            // wipes out a default.
            base[it.key()] = *it;
        }
    }
}

std::string writeLibrary(const nlohmann::json& value) {
    // Replacement of invalid UTF-8 keeps a bad string from throwing out of dump().
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string writeEngine(const nlohmann::json& value) {
    // A top-level 5 or [1,2] is written as "{}", so its content is lost without a log line.
    if (!value.is_object()) return "{}";
    return writeLibrary(value);
}

std::optional<nlohmann::json> readEngine(std::string_view text, const nlohmann::json& defaults) {
    std::optional<nlohmann::json> j = parse(text);
    if (!j) return std::nullopt;
    if (!j->is_object()) {
        engine::Log::Error("JSON: the engine reader only reads objects.");
        return std::nullopt;
    }
    if (!defaults.is_object()) return j;
    // The caller's defaults are const, so the merge works on a copy; the text goes on top, and
    // fields it lacks keep their default.
    nlohmann::json merged = defaults;
    mergeInto(merged, *j);
    return merged;
}

}  // namespace

std::string LibraryJsonConverter::WriteText(const nlohmann::json& value) const { return writeLibrary(value); }
std::optional<nlohmann::json> LibraryJsonConverter::ReadText(std::string_view text, const nlohmann::json&) const {
    return parse(text);
}
const LibraryJsonConverter& LibraryJsonConverter::Shared() {
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const LibraryJsonConverter converter;
    return converter;
}

std::string EngineJsonConverter::WriteText(const nlohmann::json& value) const { return writeEngine(value); }
std::optional<nlohmann::json> EngineJsonConverter::ReadText(std::string_view text, const nlohmann::json& defaults) const {
    return readEngine(text, defaults);
}

std::string LibraryJsonClient::WriteText(const nlohmann::json& value) const { return writeLibrary(value); }
std::optional<nlohmann::json> LibraryJsonClient::ReadText(std::string_view text, const nlohmann::json&) const {
    return parse(text);
}

std::string EngineJsonClient::WriteText(const nlohmann::json& value) const { return writeEngine(value); }
std::optional<nlohmann::json> EngineJsonClient::ReadText(std::string_view text, const nlohmann::json& defaults) const {
    return readEngine(text, defaults);
}

engine::Ref<JsonManager> JsonManager::instance_;

void JsonManager::Awake() {
    // An instance whose claim is refused skips Init and looks up no client.
    if (ClaimServiceInstance(instance_, this, SecondInstance::Destroy)) Init();
}

void JsonManager::Init() {
    jsonClient_ = FindPrefabComponent<JsonClient>(AppCoreSettings::Instance().optionalManagers.jsonClient, "JsonManager");
}

const IJsonConverter& JsonManager::GetJsonClient() const {
    if (JsonClient* client = jsonClient_.Get()) return *client;
    return LibraryJsonConverter::Shared();
}

void JsonManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    JsonClient* client = jsonClient_.Get();
    out["client"] = client ? client->TypeName() : std::string("default");
}

}  // namespace framework
