// engine/core/Device.h — what the game knows about the device and the application.
//
// Persistent-data folder: SetPersistentDataPath (the app's --data-dir) wins; otherwise
// $XDG_DATA_HOME/gravelorn, otherwise $HOME/.local/share/gravelorn. It is created when first asked
// for. The identifiers are generated once from the operating system's entropy (never from the
// game's seeded generator) and kept in files of that folder: "device-id" (32 lower-case hex digits)
// and "advertising-id" (a version-4 UUID). A damaged identifier file is replaced by a fresh id,
// with an error in the log. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

enum class DevicePlatform { LinuxDesktop, Android, IPhone, Editor };

class Device {
public:
    static void SetPersistentDataPath(const std::filesystem::path& path);  // empty: back to the default
    static std::filesystem::path PersistentDataPath();

    static const std::string& UniqueIdentifier();
    // All zeros ("00000000-0000-0000-0000-000000000000") while ad tracking is limited.
    static std::string AdvertisingIdentifier();
    static void SetAdTrackingLimited(bool limited);
    static bool IsAdTrackingLimited();

    static const std::string& DeviceModel();      // the machine's product name, or "PC"
    static const std::string& OperatingSystem();  // "Linux <release> <machine>"
    static std::string ApplicationIdentifier();   // "com.gravelorn.game"
    static std::string Version();
    static std::string ProductName();
    static std::string CompanyName();
    static DevicePlatform Platform();
};

}  // namespace engine
