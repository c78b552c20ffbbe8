// Settings assets as a broken install could ship them: the first byte picks the asset, the rest
// is its file. Every one loads into settings (its defaults where the file says nothing usable).
#include <functional>

#include "engine/core/Assets.h"
#include "framework/boot/AppCoreSettings.h"
#include "fuzz/FuzzSupport.h"
#include "game/mining/LevelSettings.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/cloud/CloudRemoteConfig.h"
#include "sdk/analytics/LMGameEventsSettings.h"
#include "sdk/consent/LocalisationUtils.h"
#include "sdk/mediation/LMMediationSettings.h"
#include "sdk/modules/LMDebugSettings.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

namespace {

// One selectable asset: the name gives the file to write, and load hides the settings type, so
// different types fit in one table.
struct Asset {
    const char* name;
    std::function<void()> load;
};

template <class T>
Asset Of(const char* name) {
    // The lambda copies the pointer, not the text, so the characters have to outlive the table.
    return {name, [name] { (void)engine::Assets::LoadSettings<T>(name); }};
}

// Entries are picked by position, so inserting or reordering them changes which asset a saved
// input reaches.
const std::vector<Asset>& Assets() {
    static const std::vector<Asset> assets{
        Of<framework::AppCoreSettings>(framework::AppCoreSettings::ResourcesPath),
        Of<game::LevelSettings>("LevelSettings"),
        Of<sdk::LMRemoteConfigSettings>(sdk::LMRemoteConfigSettings::ResourcesPath),
        Of<sdk::LMApiSettings>(sdk::LMApiSettings::ResourcesPath),
        Of<sdk::LMConsentSettings>(sdk::LMConsentSettings::ResourcesPath),
        Of<sdk::LMDebugSettings>(sdk::LMDebugSettings::ResourcesPath),
        Of<sdk::LMMediationSettings>(sdk::LMMediationSettings::ResourcesPath),
        Of<sdk::LMBidderSettings>(sdk::LMBidderSettings::ResourcesPath),
        Of<sdk::LMGameEventsSettings>(sdk::LMGameEventsSettings::ResourcesPath),
        Of<platform::AdNetworkSettings>(platform::AdNetworkSettings::AssetName),
        Of<platform::CloudRemoteConfigSettings>(platform::CloudRemoteConfigSettings::ResourcesPath),
    };
    return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Done once per process, and before the first load, which has to look in the folder written to
    // below.
    static const bool ready = [] {
        fuzzing::Quiet();
        engine::Assets::SetRoot(fuzzing::DataFolder());
        return true;
    }();
    (void)ready;
    // An empty input has no selector byte, and size - 1 would wrap around.
    if (size == 0) return 0;
    // With 11 entries, byte 13 gives 13 % 11 = 2, the LMRemoteConfigSettings entry.
    const Asset& asset = Assets()[data[0] % Assets().size()];
    // A one-byte input leaves an empty file.
    fuzzing::WriteFile(fuzzing::DataFolder() / (std::string(asset.name) + ".json"), fuzzing::Text(data + 1, size - 1));
    asset.load();
    return 0;
}
