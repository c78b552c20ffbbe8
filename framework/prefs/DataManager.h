// framework/prefs/DataManager.h — the data service: the open and protected stores, the map from
// framework keys to the store that holds each, and the DataContainer of typed framework values.
//
// Game code reads framework values through GetDataContainer() of DataManager::Instance(), which
// is null while no data service exists (game/mining/MiningServices.h's Data() checks it). Every getter reads the engine store and every setter writes it at once (no caching).
// Booleans are kept as 1 / 0 and read as true for any non-zero integer.
#pragma once

#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "framework/prefs/IPrefsManager.h"

namespace framework {

class IDataManager;

// One property per framework key, all through the data service's open store; the defaults are
// the ones a fresh install reads.
class DataContainer {
public:
    explicit DataContainer(IDataManager& dataManager) : dataManager_(&dataManager) {}

    float AudioMasterVolume() const;
    void SetAudioMasterVolume(float value);
    float AudioMusicVolume() const;
    void SetAudioMusicVolume(float value);
    float AudioDefaultVolume() const;
    void SetAudioDefaultVolume(float value);
    bool AudioMasterMuted() const;
    void SetAudioMasterMuted(bool value);
    bool AudioMusicMuted() const;
    void SetAudioMusicMuted(bool value);
    bool AudioDefaultMuted() const;
    void SetAudioDefaultMuted(bool value);
    bool TapticEnabled() const;  // default true
    void SetTapticEnabled(bool value);
    int Level() const;  // completed mining levels
    void SetLevel(int value);
    bool TutorialComplete() const;
    void SetTutorialComplete(bool value);
    bool FirstLoad() const;  // default true
    void SetFirstLoad(bool value);
    int Keys() const;  // chest keys held
    void SetKeys(int value);
    bool VillageTutorialComplete() const;
    void SetVillageTutorialComplete(bool value);

private:
    IPrefsManager& Store() const;
    bool GetBool(PrefsKey key, bool defaultValue) const;
    void SetBool(PrefsKey key, bool value);

    IDataManager* dataManager_;
};

class IDataManager {
public:
    virtual ~IDataManager() = default;
    virtual IPrefsManager& GetEncryptedPrefsManager() = 0;
    virtual IPrefsManager& GetDefaultPrefsManager() = 0;
    virtual DataContainer& GetDataContainer() = 0;
};

// The service on the object "DataManager". Reads the JSON service's client at creation, so the
// JSON service is created first.
class DataManager : public engine::Component, public IDataManager {
public:
    DataManager() = default;
    DataManager(const DataManager&) = delete;  // owns its stores; never copied

    static DataManager* Instance() { return instance_.Get(); }

    IPrefsManager& GetEncryptedPrefsManager() override { return *encryptedPrefs_; }
    IPrefsManager& GetDefaultPrefsManager() override { return *defaultPrefs_; }
    DataContainer& GetDataContainer() override { return *dataContainer_; }
    const IJsonConverter& DefaultJsonConverter() const { return jsonConverter_.Get(); }

    // nullptr for a value outside the enumeration.
    IPrefsManager* GetManager(PrefsContainerType type);
    // The store the settings' key list maps the key to; nullptr when the key is not mapped.
    IPrefsManager* GetManager(PrefsKey key);

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    void MapKeys();

    JsonConverterHandle jsonConverter_{LibraryJsonConverter::Shared()};
    std::unique_ptr<EncryptedPrefs> encryptedPrefs_;
    std::unique_ptr<DefaultPrefsManager> defaultPrefs_;
    std::unique_ptr<DataContainer> dataContainer_;
    std::map<PrefsKey, IPrefsManager*> keyManagers_;
    static engine::Ref<DataManager> instance_;
};

}  // namespace framework
