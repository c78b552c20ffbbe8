/*
 * Answers what machine and application the game runs on, and keeps two identifiers that survive
 * restarts. An identifier request goes from the Device method to LoadOrCreateId, which asks
 * PersistentDataPath for the folder, validates the stored text, and creates and stores a new value
 * when that fails. The results stay in file-level optionals, so later calls skip the disk until
 * SetPersistentDataPath empties them. That shared state has no lock.
 */
#include "engine/core/Device.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#ifndef GRAVELORN_VERSION
// Used only when the build does not define its own version.
#define GRAVELORN_VERSION "0.1.0"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "gravelorn";
constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

// Empty means no override is set; the two optionals below are empty until their identifier is
// first loaded.
fs::path overridePath;
std::optional<std::string> uniqueId;
std::optional<std::string> advertisingId;
bool adTrackingLimited = false;
fs::path lastFolderError;  // report a folder that cannot be created once, not at every call

std::string Trim(std::string text) {
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Text made only of blanks is already empty here, so start stays 0 and substr returns an empty
    // string.
    std::size_t start = 0;
    while (start < text.size() && isSpace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

// An unset variable and an empty one look the same to callers; building a string from a null
// pointer would be undefined.
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) return home;
    // The strings of the passwd entry live in this buffer, so pw_dir must be copied into the
    // returned path before the function ends. A return of 0 with a null result means the user has
    // no entry.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

fs::path DefaultDataFolder() {
    // The XDG rules ignore relative paths.
    fs::path xdg = EnvironmentValue("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / kFolderName;
    fs::path home = HomeFolder();
    if (!home.empty()) return home / ".local" / "share" / kFolderName;
    std::error_code ec;
    return fs::temp_directory_path(ec) / kFolderName;
}

// 128 bits from the operating system's entropy. Falls back to clock and process id mixing where
// no entropy source exists, so an id is always produced.
std::array<std::uint8_t, 16> EntropyBytes() {
    std::array<std::uint8_t, 16> bytes{};
    try {
        std::random_device device;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t word = device();
            // Takes each word low byte first: 0x11223344 is stored as 44 33 22 11.
            for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    } catch (const std::exception& error) {
        Log::Warningf("Device: no entropy source ({}); deriving the id from the clock", error.what());
        // The process id goes into the upper half, so two processes starting at the same clock
        // tick get different seeds. The loop below rewrites all 16 bytes, including those filled
        // before the exception.
        std::uint64_t x = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(getpid()) << 32);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            bytes[i] = static_cast<std::uint8_t>(z ^ (z >> 31));
        }
    }
    return bytes;
}

std::string Hex(const std::array<std::uint8_t, 16>& bytes, bool uuidDashes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which puts them at text positions 8, 13, 18 and
        // 23, where IsUuid expects them.
        if (uuidDashes && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 16 bytes at two digits each give 32 characters. Upper-case digits pass too, although Hex writes
// lower case.
bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), IsHex);
}

bool IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

std::string NewDeviceId() { return Hex(EntropyBytes(), false); }

std::string NewAdvertisingId() {
    auto bytes = EntropyBytes();
    // The masks keep the random low bits: 0xab becomes 0x4b here, and 0xff in byte 8 becomes 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return Hex(bytes, true);
}

// Reads the id kept in `fileName`, or makes, stores and returns a new one.
std::string LoadOrCreateId(const char* fileName, bool (*isValid)(const std::string&), std::string (*create)()) {
    const fs::path file = Device::PersistentDataPath() / fileName;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as existing and
    // reaches the repair path below.
    const bool exists = fs::exists(fs::symlink_status(file, ec));
    if (exists) {
        // An identifier is a few dozen characters; anything longer or not a plain file is damage.
        const FileRead read = ReadRegularFile(file, 128);
        const std::string text = read.Ok() ? Trim(read.bytes) : std::string();
        if (!isValid(text)) {
            Log::Errorf("Device: {} is damaged or empty{}; replacing it with a new identifier", file.string(),
                        read.error.empty() ? std::string() : " (" + read.error + ")");
        } else {
            return text;
        }
        if (read.status == ReadStatus::NotRegular) fs::remove(file, ec);  // a pipe or link; never a full folder
    }
    std::string id = create();
    // Written beside and renamed, so a kill mid-write never leaves a half-written id.
    std::string error;
    // Trim removes the added newline at the next load. On failure the id is still returned, and
    // the caller's cache keeps it stable until the data path is set again.
    if (!WriteFileAtomically(file, id + "\n", error))
        Log::Errorf("Device: cannot store {} ({}); the identifier lasts for this run only", file.string(), error);
    return id;
}

std::string ReadDeviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    // A missing or unreadable file leaves the name empty, which matches the first placeholder and
    // gives "PC".
    if (in) std::getline(in, name);
    name = Trim(name);
    // Firmware placeholders say nothing about the machine.
    static constexpr std::array<std::string_view, 5> placeholders = {
        "", "To be filled by O.E.M.", "System Product Name", "Default string", "None"};
    if (std::find(placeholders.begin(), placeholders.end(), name) != placeholders.end()) return "PC";
    return name;
}

std::string ReadOperatingSystem() {
    utsname names{};
    if (uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

}  // namespace

// Dropping the cached identifiers makes the next request read them from the new folder. References
// returned earlier by UniqueIdentifier are invalid after this call. The ad tracking setting is
// kept.
void Device::SetPersistentDataPath(const std::filesystem::path& path) {
    overridePath = path;
    uniqueId.reset();
    advertisingId.reset();
    lastFolderError.clear();
}

// Tries to create the folder at every call, so one deleted during the run comes back. The path is
// returned even when creation fails, so callers must handle their own file errors.
std::filesystem::path Device::PersistentDataPath() {
    fs::path folder = overridePath.empty() ? DefaultDataFolder() : overridePath;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec && folder != lastFolderError) {
        Log::Errorf("Device: cannot create the data folder {} ({})", folder.string(), ec.message());
        lastFolderError = folder;
    }
    return folder;
}

const std::string& Device::UniqueIdentifier() {
    if (!uniqueId) uniqueId = LoadOrCreateId("device-id", IsDeviceId, NewDeviceId);
    return *uniqueId;
}

std::string Device::AdvertisingIdentifier() {
    // Tested before loading, so no identifier file is read or created while tracking is limited.
    // Lifting the limit brings back the stored id.
    if (adTrackingLimited) return kZeroAdvertisingId;
    if (!advertisingId) advertisingId = LoadOrCreateId("advertising-id", IsUuid, NewAdvertisingId);
    return *advertisingId;
}

void Device::SetAdTrackingLimited(bool limited) { adTrackingLimited = limited; }
bool Device::IsAdTrackingLimited() { return adTrackingLimited; }

const std::string& Device::DeviceModel() {
    // Read once at the first call; the reference stays valid until the program exits.
    static const std::string model = ReadDeviceModel();
    return model;
}

const std::string& Device::OperatingSystem() {
    static const std::string text = ReadOperatingSystem();
    return text;
}

std::string Device::ApplicationIdentifier() { return "com.gravelorn.game"; }
std::string Device::Version() { return GRAVELORN_VERSION; }
std::string Device::ProductName() { return "Gravelorn"; }
std::string Device::CompanyName() { return "Gravelorn Studio"; }
DevicePlatform Device::Platform() { return DevicePlatform::LinuxDesktop; }

}  // namespace engine
