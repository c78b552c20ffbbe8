// The data service: container defaults and encodings, key mapping, the open store's Clear, the
// protected store's digests, structured values and the JSON clients.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "FrameworkTestSupport.h"

using namespace framework;

namespace {

// The defaults differ from zero and from the values the tests store, so a default-built Miner can
// be told apart from a caller's fallback and from a value that was read.
struct Miner {
    std::string name = "pick";
    int level = 1;
    float speed = 1.5f;
    friend bool operator==(const Miner&, const Miner&) = default;
};
void to_json(nlohmann::json& j, const Miner& m) { j = {{"name", m.name}, {"level", m.level}, {"speed", m.speed}}; }
// The JSON library finds this pair of functions by argument type. at() throws when a field is
// missing, so text such as {"level":3} cannot be read through it.
void from_json(const nlohmann::json& j, Miner& m) {
    j.at("name").get_to(m.name);
    j.at("level").get_to(m.level);
    j.at("speed").get_to(m.speed);
}

class Prefs : public frameworktest::FrameworkTest {};

TEST_F(Prefs, AFreshInstallReadsTheContainerDefaults) {
    // The store is empty here, so every value below comes from the container's own defaults. A
    // getter that wrote its default back would break the count at the end.
    DataContainer& data = CreateDataServices()->GetDataContainer();
    EXPECT_TRUE(data.FirstLoad());
    EXPECT_TRUE(data.TapticEnabled());
    EXPECT_FLOAT_EQ(data.AudioMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(data.AudioMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(data.AudioDefaultVolume(), 1.0f);
    EXPECT_FALSE(data.AudioMasterMuted());
    EXPECT_FALSE(data.AudioMusicMuted());
    EXPECT_FALSE(data.AudioDefaultMuted());
    EXPECT_FALSE(data.TutorialComplete());
    EXPECT_FALSE(data.VillageTutorialComplete());
    EXPECT_EQ(data.Level(), 0);
    EXPECT_EQ(data.Keys(), 0);
    EXPECT_EQ(store.Count(), 0u);  // reading writes nothing
}

TEST_F(Prefs, BooleansAreStoredAsIntegersAndAnyNonZeroReadsTrue) {
    DataContainer& data = CreateDataServices()->GetDataContainer();
    data.SetTutorialComplete(true);
    EXPECT_EQ(store.TypeOf("TutorialComplete"), engine::StoreValueType::Int);
    EXPECT_EQ(store.GetInt("TutorialComplete"), 1);
    data.SetFirstLoad(false);
    // The fallback of -1 tells a stored 0 from a missing key: the check passes only if false was
    // really written.
    EXPECT_EQ(store.GetInt("FirstLoad", -1), 0);

    // Written straight to the store, past the container, to show that reading tests for non-zero
    // and not for exactly 1.
    store.SetInt("TutorialComplete", 5);
    EXPECT_TRUE(data.TutorialComplete());
    store.SetInt("TapticEnabled", 0);
    EXPECT_FALSE(data.TapticEnabled());

    data.SetLevel(7);
    data.SetAudioMusicVolume(0.25f);
    EXPECT_EQ(store.GetInt("Level"), 7);
    EXPECT_FLOAT_EQ(store.GetFloat("AudioMusicVolume"), 0.25f);
}

TEST_F(Prefs, ClearOnTheOpenStoreWipesTheGamesOwnKeysToo) {
    DataManager* data = CreateDataServices();
    // These two entries bypass the data service, yet Clear on the open store removes them as well,
    // because it empties the whole store. The protected store's Clear removes only its own
    // entries.
    store.SetInt("Money", 500);
    store.SetString("level3_destroyed_blocks", "x");
    data->GetDataContainer().SetKeys(2);
    data->GetDefaultPrefsManager().Clear();
    EXPECT_EQ(store.Count(), 0u);
    // The 2 stored above is gone, so the getter is back at its default of 0.
    EXPECT_EQ(data->GetDataContainer().Keys(), 0);
}

TEST_F(Prefs, KeysAreMappedToTheirStoresInListOrder) {
    // The last argument picks the store: false maps a key to the open one, true to the protected
    // one. The list must be set before the services are created, since the mapping is made then.
    settings->customPrefs.keys = {CustomPrefsKey::GetInt("Level", 0, false), CustomPrefsKey::GetInt("Keys", 0, true)};
    DataManager* data = CreateDataServices();
    EXPECT_EQ(data->GetManager(PrefsKey::AudioMasterVolume), &data->GetDefaultPrefsManager());
    EXPECT_EQ(data->GetManager(PrefsKey::Level), &data->GetDefaultPrefsManager());
    EXPECT_EQ(data->GetManager(PrefsKey::Keys), &data->GetEncryptedPrefsManager());
    // A key without a mapping gives null instead of a default store, so callers of GetManager have
    // to check. AudioMasterVolume, in contrast, has a store although the list set above does not
    // name it.
    EXPECT_EQ(data->GetManager(PrefsKey::FirstLoad), nullptr);  // not listed

    EXPECT_EQ(data->GetManager(PrefsContainerType::Open), &data->GetDefaultPrefsManager());
    EXPECT_EQ(data->GetManager(PrefsContainerType::Encrypted), &data->GetEncryptedPrefsManager());
    // A value outside the enumeration also gives null and does not fall back to either store.
    EXPECT_EQ(data->GetManager(static_cast<PrefsContainerType>(7)), nullptr);
}

TEST_F(Prefs, ABadKeyListStopsTheMappingButTheServiceWorks) {
    struct Case {
        const char* what;
        std::vector<CustomPrefsKey> keys;
        const char* error;
    };
    // Each list has a good entry, a bad one and another good one, so the checks can tell that
    // mapping stops at the bad entry: Level before it is mapped, Keys after it is not. In the
    // second case Level keeps the open store from its first listing.
    const Case cases[] = {
        {"unknown name", {CustomPrefsKey::GetInt("Level", 0, false), CustomPrefsKey::GetInt("Money", 0, false),
                          CustomPrefsKey::GetInt("Keys", 0, false)}, "'Money' is not a framework key"},
        {"listed twice", {CustomPrefsKey::GetInt("Level", 0, false), CustomPrefsKey::GetInt("Level", 0, true),
                          CustomPrefsKey::GetInt("Keys", 0, false)}, "'Level' is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->customPrefs.keys = c.keys;
        engine::GameObject* json = engine::GameObject::Create("JsonManager");
        json->AddComponent<JsonManager>();
        engine::GameObject* object = engine::GameObject::Create("DataManager");
        DataManager* data = object->AddComponent<DataManager>();
        EXPECT_TRUE(log.Contains(c.error)) << log.All();
        EXPECT_EQ(data->GetManager(PrefsKey::Level), &data->GetDefaultPrefsManager());  // before the bad entry
        EXPECT_EQ(data->GetManager(PrefsKey::Keys), nullptr);                           // after it
        // Keys has no mapped store at this point, but the container must still store and read it.
        data->GetDataContainer().SetKeys(4);
        EXPECT_EQ(data->GetDataContainer().Keys(), 4);
        // Both services allow one instance only. If these stayed, the services of the next pass
        // would destroy themselves as duplicates and its checks would fail.
        engine::Destroy(json);
        engine::Destroy(object);
        Frames(1);
    }
}

TEST_F(Prefs, ASecondServiceDestroysItselfAndLeavesTheFirstInCharge) {
    DataManager* first = CreateDataServices();
    JsonManager* firstJson = JsonManager::Instance();
    engine::GameObject* json2 = engine::GameObject::Create("JsonManager");
    json2->AddComponent<JsonManager>();
    engine::GameObject* data2 = engine::GameObject::Create("DataManager");
    data2->AddComponent<DataManager>();
    // The duplicates are gone as soon as AddComponent returns, without a frame having to pass.
    EXPECT_FALSE(json2->IsAlive());
    EXPECT_FALSE(data2->IsAlive());
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_EQ(JsonManager::Instance(), firstJson);
    Frames(1);
    // Both objects bear the same name, so finding the first one by name shows that the duplicate
    // has also left the scene.
    EXPECT_EQ(eng->Find("DataManager"), first->gameObject());
}

// ---- Protected store -----------------------------------------------------------------------

class ProtectedPrefs : public Prefs {
protected:
    // Set in the constructor so that the key is in place before a test creates the services. A
    // test that needs another key changes it before calling Protected().
    ProtectedPrefs() { settings->customPrefs.protectedStoreKey = "test-signing-key"; }
    // Creates the services anew, so a test calls it once and holds on to the reference.
    IPrefsManager& Protected() { return CreateDataServices()->GetEncryptedPrefsManager(); }
};

TEST_F(ProtectedPrefs, ValuesRoundTripAndStayOutOfTheOpenKeys) {
    IPrefsManager& prefs = Protected();
    prefs.SetInt(PrefsKey::Keys, -42);
    // 0.1 has no exact binary form, so a text form with too few digits would come back as a
    // neighbouring float. The check below therefore compares for equality and not with a
    // tolerance.
    prefs.SetFloat(PrefsKey::AudioMasterVolume, 0.1f);
    prefs.SetString(PrefsKey::Level, "a:b:c");
    EXPECT_EQ(prefs.GetInt(PrefsKey::Keys), -42);
    EXPECT_EQ(prefs.GetFloat(PrefsKey::AudioMasterVolume), 0.1f);  // exact
    EXPECT_EQ(prefs.GetString(PrefsKey::Level), "a:b:c");
    EXPECT_TRUE(prefs.HasKey(PrefsKey::Keys));
    EXPECT_FALSE(store.HasKey("Keys"));
    // Protected entries share the one underlying store with the open keys and are kept apart by
    // the "Protected." prefix.
    EXPECT_TRUE(store.HasKey("Protected.Keys"));

    // Another type reads as absent, like the open store.
    EXPECT_EQ(prefs.GetInt(PrefsKey::Level, 9), 9);

    prefs.DeleteKey(PrefsKey::Keys);
    EXPECT_FALSE(prefs.HasKey(PrefsKey::Keys));
    store.SetInt("Money", 3);
    // Level is still stored from above, so Clear has something to remove, while Money shows that
    // entries without the prefix survive.
    prefs.Clear();
    EXPECT_FALSE(prefs.HasKey(PrefsKey::Level));
    EXPECT_EQ(store.GetInt("Money"), 3);  // only its own entries go
}

TEST_F(ProtectedPrefs, ATamperedValueReadsAsAbsentWithAWarning) {
    IPrefsManager& prefs = Protected();
    // Each function changes the stored entry behind the service's back, and each must end the same
    // way: fallback returned, key reported as absent, warning logged.
    const std::function<void()> tamper[] = {
        [&] {  // the value edited
            std::string e = store.GetString("Protected.Keys");
            e.back() = '9';
            store.SetString("Protected.Keys", e);
        },
        [&] {  // a valid entry of another key copied over
            // The copied entry is genuine and made with the same signing key. It can be refused
            // only because the check also covers the name of the key it was written for.
            prefs.SetInt(PrefsKey::Level, 99);
            store.SetString("Protected.Keys", store.GetString("Protected.Level"));
        },
        [&] { store.SetString("Protected.Keys", "garbage"); },
        [&] { store.SetInt("Protected.Keys", 99); },
    };
    for (std::size_t i = 0; i < std::size(tamper); ++i) {
        SCOPED_TRACE(i);
        // Starts each pass from a valid entry again. The write must succeed over whatever the
        // previous pass left, even an integer in place of text.
        prefs.SetInt(PrefsKey::Keys, 12);
        ASSERT_EQ(prefs.GetInt(PrefsKey::Keys), 12);
        tamper[i]();
        // The fallback 5 matches neither the stored 12 nor the planted 99, so it can only come
        // from the failed check.
        EXPECT_EQ(prefs.GetInt(PrefsKey::Keys, 5), 5);
        EXPECT_FALSE(prefs.HasKey(PrefsKey::Keys));
        EXPECT_TRUE(log.Contains("'Keys' failed its check")) << log.All();
    }
    // The warnings must name the key of the entry but never reveal the signing key.
    EXPECT_FALSE(log.Contains("test-signing-key"));
}

TEST_F(ProtectedPrefs, WithoutASigningKeyNothingIsWritten) {
    settings->customPrefs.protectedStoreKey.clear();
    IPrefsManager& prefs = Protected();
    // Without a signing key the write is dropped and logged. Nothing lands in the store unsigned,
    // so the read below gives its fallback 1 and not 3.
    prefs.SetInt(PrefsKey::Keys, 3);
    EXPECT_FALSE(store.HasKey("Protected.Keys"));
    EXPECT_EQ(prefs.GetInt(PrefsKey::Keys, 1), 1);
    EXPECT_TRUE(log.Contains("no signing key")) << log.All();
}

TEST_F(ProtectedPrefs, DigestsDependOnTheKey) {
    IPrefsManager& prefs = Protected();
    prefs.SetInt(PrefsKey::Keys, 12);
    // A second reader over the same stored entry, differing only in its signing key. The digest no
    // longer matches, so it gets -1 instead of 12.
    EncryptedPrefs other(LibraryJsonConverter::Shared(), "another-key");
    EXPECT_EQ(other.GetInt(PrefsKey::Keys, -1), -1);
}

// ---- Structured values and JSON clients ------------------------------------------------------

TEST_F(Prefs, StructuredValuesAreJsonTextUnderTheKey) {
    // The loop also writes to the protected store, which stores nothing without a signing key.
    settings->customPrefs.protectedStoreKey = "k";
    DataManager* data = CreateDataServices();
    for (IPrefsManager* prefs : {&data->GetDefaultPrefsManager(), &data->GetEncryptedPrefsManager()}) {
        const Miner miner{"drill", 4, 2.25f};
        EXPECT_EQ(prefs->Get<Miner>(PrefsKey::Level, Miner{"none", 0, 0}), (Miner{"none", 0, 0}));  // absent
        prefs->Set(PrefsKey::Level, miner);
        EXPECT_EQ(prefs->Get<Miner>(PrefsKey::Level), miner);
        // Going through SetString gives the protected store a properly signed entry, so the
        // failure comes from parsing the JSON and not from the digest check. Without a fallback
        // argument the result is a default-built Miner.
        prefs->SetString(PrefsKey::Level, "{broken");
        EXPECT_EQ(prefs->Get<Miner>(PrefsKey::Level), Miner{});
        prefs->DeleteKey(PrefsKey::Level);
    }
    EXPECT_TRUE(log.Contains("'Level' is not readable")) << log.All();
}

TEST_F(Prefs, TheConfiguredJsonClientIsUsedByTheStores) {
    struct Case {
        const char* client;
        const char* missingFieldsText;  // what Deserialize of {"level":3} gives, as text
        const char* intText;            // what Serialize(7) gives
    };
    // The library client is strict and serializes any value, so 7 becomes "7". The engine client
    // fills missing fields from the type's defaults, here name "pick" and speed 1.5, but writes
    // objects only, so 7 becomes "{}".
    const Case cases[] = {
        {"LibraryJsonClient", nullptr, "7"},
        {"EngineJsonClient", R"({"level":3,"name":"pick","speed":1.5})", "{}"},
        {"", nullptr, "7"},  // none configured: the general-purpose converter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        settings->optionalManagers.jsonClient = c.client;
        DataManager* data = CreateDataServices();
        const IJsonConverter& converter = data->GetDefaultPrefsManager().JsonConverter();
        // Compares addresses: the store must use the very converter the JsonManager hands out, not
        // an equal one of its own.
        EXPECT_EQ(&converter, &JsonManager::Instance()->GetJsonClient());
        EXPECT_EQ(converter.Serialize(7), c.intText);
        std::optional<Miner> partial = converter.Deserialize<Miner>(R"({"level":3})");
        if (c.missingFieldsText) {
            ASSERT_TRUE(partial);
            // Compared as parsed JSON, so neither the order of the fields nor the spacing matters.
            EXPECT_EQ(nlohmann::json(*partial), nlohmann::json::parse(c.missingFieldsText));
        } else {
            EXPECT_FALSE(partial);  // strict: the text lacks fields
        }
        // A complete object must survive the round trip with each client, however they differ on
        // partial text and bare numbers.
        EXPECT_EQ(converter.Deserialize<Miner>(converter.Serialize(Miner{"x", 2, 3.0f})), (Miner{"x", 2, 3.0f}));
        EXPECT_FALSE(converter.Deserialize<Miner>("not json"));
        engine::Destroy(JsonManager::Instance()->gameObject());
        engine::Destroy(data->gameObject());
        Frames(1);
    }
}

TEST_F(Prefs, ADestroyedJsonClientFallsBackToTheDefault) {
    settings->optionalManagers.jsonClient = "EngineJsonClient";
    DataManager* data = CreateDataServices();
    IPrefsManager& prefs = data->GetDefaultPrefsManager();
    prefs.Set(PrefsKey::Level, 3);
    EXPECT_EQ(store.GetString("Level"), "{}");  // the engine client writes objects only
    // The client goes while the store lives on. The same prefs reference must then yield the
    // default converter, so a store may not hold on to the client it first used. The text for 3
    // changes from "{}" to "3" accordingly.
    engine::Destroy(JsonManager::Instance()->ConfiguredClient()->gameObject());
    Frames(1);
    EXPECT_EQ(&prefs.JsonConverter(), &LibraryJsonConverter::Shared());
    prefs.Set(PrefsKey::Level, 3);
    EXPECT_EQ(store.GetString("Level"), "3");
}

TEST_F(Prefs, AMissingJsonClientPrefabIsLoggedAndTheDefaultUsed) {
    settings->optionalManagers.jsonClient = "NoSuchClient";
    // A client name that cannot be found must not keep the data service from starting.
    DataManager* data = CreateDataServices();
    EXPECT_TRUE(log.Contains("NoSuchClient")) << log.All();
    EXPECT_EQ(&data->DefaultJsonConverter(), &LibraryJsonConverter::Shared());
}

}  // namespace
