/*
 * Creates the two stores and gives typed access to the framework values in them. Awake picks the
 * JSON converter, builds both stores with it, then the container, and last maps the configured
 * keys to stores. DataContainer holds no values: its accessors go back to the manager for the open
 * store on each call, so it depends on the manager staying alive. The key map serves GetManager
 * alone and does not change where DataContainer reads or writes.
 */
#include "framework/prefs/DataManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/helpers/ConvertExtensions.h"
#include "framework/helpers/ServiceInstance.h"
#include "framework/prefs/JsonManager.h"
#include "framework/prefs/StoredNumbers.h"

namespace framework {

// ---- DataContainer -------------------------------------------------------------------------

IPrefsManager& DataContainer::Store() const { return dataManager_->GetDefaultPrefsManager(); }
// The default is turned into an integer too, since the store holds booleans as integers: a default
// of true is passed as 1 and comes back as true when the key is absent.
bool DataContainer::GetBool(PrefsKey key, bool defaultValue) const { return ToBool(Store().GetInt(key, ToInt(defaultValue))); }
void DataContainer::SetBool(PrefsKey key, bool value) { Store().SetInt(key, ToInt(value)); }

// The three volumes default to 1.0 and the mute flags to false, so a fresh install starts unmuted.
float DataContainer::AudioMasterVolume() const { return Store().GetFloat(PrefsKey::AudioMasterVolume, 1.0f); }
void DataContainer::SetAudioMasterVolume(float value) { Store().SetFloat(PrefsKey::AudioMasterVolume, value); }
float DataContainer::AudioMusicVolume() const { return Store().GetFloat(PrefsKey::AudioMusicVolume, 1.0f); }
void DataContainer::SetAudioMusicVolume(float value) { Store().SetFloat(PrefsKey::AudioMusicVolume, value); }
float DataContainer::AudioDefaultVolume() const { return Store().GetFloat(PrefsKey::AudioDefaultVolume, 1.0f); }
void DataContainer::SetAudioDefaultVolume(float value) { Store().SetFloat(PrefsKey::AudioDefaultVolume, value); }
bool DataContainer::AudioMasterMuted() const { return GetBool(PrefsKey::AudioMasterMuted, false); }
void DataContainer::SetAudioMasterMuted(bool value) { SetBool(PrefsKey::AudioMasterMuted, value); }
bool DataContainer::AudioMusicMuted() const { return GetBool(PrefsKey::AudioMusicMuted, false); }
void DataContainer::SetAudioMusicMuted(bool value) { SetBool(PrefsKey::AudioMusicMuted, value); }
bool DataContainer::AudioDefaultMuted() const { return GetBool(PrefsKey::AudioDefaultMuted, false); }
void DataContainer::SetAudioDefaultMuted(bool value) { SetBool(PrefsKey::AudioDefaultMuted, value); }
bool DataContainer::TapticEnabled() const { return GetBool(PrefsKey::TapticEnabled, true); }
void DataContainer::SetTapticEnabled(bool value) { SetBool(PrefsKey::TapticEnabled, value); }
// The stored number goes through ClampStored with the bounds 0 and kMaxStoredCount on reading,
// while SetLevel writes its argument unchanged. Keys below works the same way.
int DataContainer::Level() const { return ClampStored("Level", Store().GetInt(PrefsKey::Level, 0), 0, kMaxStoredCount); }
void DataContainer::SetLevel(int value) { Store().SetInt(PrefsKey::Level, value); }
bool DataContainer::TutorialComplete() const { return GetBool(PrefsKey::TutorialComplete, false); }
void DataContainer::SetTutorialComplete(bool value) { SetBool(PrefsKey::TutorialComplete, value); }
// Reads true until SetFirstLoad(false) has been stored; reading it does not clear it.
bool DataContainer::FirstLoad() const { return GetBool(PrefsKey::FirstLoad, true); }
void DataContainer::SetFirstLoad(bool value) { SetBool(PrefsKey::FirstLoad, value); }
int DataContainer::Keys() const { return ClampStored("Keys", Store().GetInt(PrefsKey::Keys, 0), 0, kMaxStoredCount); }
void DataContainer::SetKeys(int value) { Store().SetInt(PrefsKey::Keys, value); }
bool DataContainer::VillageTutorialComplete() const { return GetBool(PrefsKey::VillageTutorialComplete, false); }
void DataContainer::SetVillageTutorialComplete(bool value) { SetBool(PrefsKey::VillageTutorialComplete, value); }

// ---- DataManager ---------------------------------------------------------------------------

engine::Ref<DataManager> DataManager::instance_;

void DataManager::Awake() {
    // An instance that fails the claim leaves before building anything, so its store pointers stay
    // null. The reference getters dereference those pointers without a check and need a completed
    // Awake.
    if (!ClaimServiceInstance(instance_, this, SecondInstance::Destroy)) return;

    if (JsonManager* json = JsonManager::Instance()) {
        // Replaces the general-purpose converter the handle starts with. This happens once, so a
        // JSON service created later is not picked up.
        jsonConverter_ = JsonConverterHandle(json->GetJsonClient());
    } else {
        engine::Log::Error("DataManager: the JSON service does not exist yet; the default JSON converter is used.");
    }
    // Taken after the handle has its final converter, because both stores are constructed with
    // this reference.
    const IJsonConverter& converter = jsonConverter_.Get();
    const AppCoreSettings& settings = AppCoreSettings::Instance();
    encryptedPrefs_ = std::make_unique<EncryptedPrefs>(converter, settings.customPrefs.protectedStoreKey);
    defaultPrefs_ = std::make_unique<DefaultPrefsManager>(converter);
    dataContainer_ = std::make_unique<DataContainer>(*this);
    // Has to come after both stores exist, since the map keeps plain pointers to them.
    MapKeys();
}

void DataManager::MapKeys() {
    // Starting from an empty map keeps entries of an earlier run from being reported as
    // duplicates.
    keyManagers_.clear();
    // A bad entry is a configuration error: mapping stops there, the stores keep working.
    for (const CustomPrefsKey& key : AppCoreSettings::Instance().customPrefs.GetKeys()) {
        std::optional<PrefsKey> member = ParsePrefsKey(key.name);
        if (!member) {
            engine::Log::Errorf("DataManager: the persisted key '{}' is not a framework key; key mapping stopped.", key.name);
            // Entries mapped so far are kept. With Level, an unknown name and Keys in the list,
            // Level is mapped and Keys is not.
            return;
        }
        // The cast gives both branches a common pointer type, as the stores are different classes.
        // The pointers do not own anything; the unique_ptr members do.
        IPrefsManager* manager = key.encrypted ? static_cast<IPrefsManager*>(encryptedPrefs_.get()) : defaultPrefs_.get();
        // emplace does not overwrite, so a key listed twice keeps the store of its first entry.
        if (!keyManagers_.emplace(*member, manager).second) {
            engine::Log::Errorf("DataManager: the persisted key '{}' is listed twice; key mapping stopped.", key.name);
            return;
        }
    }
}

// The pointers are null before Awake has built the stores, so nullptr does not always mean an
// unknown type.
IPrefsManager* DataManager::GetManager(PrefsContainerType type) {
    switch (type) {
        case PrefsContainerType::Open: return defaultPrefs_.get();
        case PrefsContainerType::Encrypted: return encryptedPrefs_.get();
    }
    return nullptr;
}

IPrefsManager* DataManager::GetManager(PrefsKey key) {
    // Uses find because operator[] would insert a null entry for an unmapped key and raise the
    // count shown by Inspect.
    auto it = keyManagers_.find(key);
    return it == keyManagers_.end() ? nullptr : it->second;
}

void DataManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // A number below the length of the settings' key list shows that mapping stopped early.
    out["mappedKeys"] = keyManagers_.size();
}

}  // namespace framework
