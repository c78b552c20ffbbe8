/*
 * Checks where engine::Device keeps its data, how its two identifiers are made, stored and
 * repaired, and what its descriptive texts look like. Device is used through static calls whose
 * state outlives a test, so the fixture points it at a temporary folder before each test and
 * resets it afterwards. Setting the data path again, even to the same folder, makes Device forget
 * the identifier it holds, so the next request has to go back to the file. LogCapture objects with
 * a short scope tie the error lines to one request.
 */
#include "engine/core/Device.h"

#include "support/EngineFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Device;

namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

std::size_t ErrorCount(const LogCapture& log) {
    std::size_t count = 0;
    for (const std::string& line : log.Lines()) count += line.rfind("error: ", 0) == 0;
    return count;
}

// Sets an environment variable for one scope and puts the old value back.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    // A null value means the variable is to be unset, which is a different case from an empty
    // string. The old value is copied into a string first, because the pointer from getenv may not
    // survive the setenv that follows.
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* current = std::getenv(variable)) old = current;
        if (value) setenv(variable, value, 1);
        else unsetenv(variable);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before, so it is removed rather than
        // left behind as an empty one.
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Returns the first line without its newline, so a newline at the end of the file goes unnoticed.
// A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

class DeviceTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { Device::SetPersistentDataPath(dir.Path() / "data"); }
    // The empty path drops the temporary folder, which is deleted together with the fixture.
    void TearDown() override {
        Device::SetAdTrackingLimited(false);
        Device::SetPersistentDataPath({});
    }
};

// regex_match must cover the whole text, so no anchors are needed: 31 or 33 digits fail, and so do
// capitals.
const std::regex kDeviceId("[0-9a-f]{32}");
// The fixed 4 is the UUID version, and the 8, 9, a or b opening the fourth group is the variant.
const std::regex kUuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

TEST_F(DeviceTest, DataFolderPrecedence) {
    const fs::path home = dir.Path() / "home";
    // Kept as a named string because the table below stores its c_str().
    const std::string xdg = (dir.Path() / "xdg").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    struct Case {
        const char* xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {xdg.c_str(), dir.Path() / "xdg" / "gravelorn"},
        {"relative/xdg", home / ".local/share/gravelorn"},  // relative XDG paths are ignored
        {"", home / ".local/share/gravelorn"},
        {nullptr, home / ".local/share/gravelorn"},
    };
    // Drops the folder chosen in SetUp; otherwise the environment would have no say. The path is
    // not set again between the cases, so the answer has to follow the variable from one call to
    // the next.
    Device::SetPersistentDataPath({});
    for (const Case& c : cases) {
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Device::PersistentDataPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    // With a usable XDG folder in place, the path set explicitly still has to win.
    ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
    Device::SetPersistentDataPath(dir.Path() / "chosen");
    EXPECT_EQ(Device::PersistentDataPath(), dir.Path() / "chosen");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "chosen"));
}

TEST_F(DeviceTest, UniqueIdentifierIsMadeOnceAndKept) {
    const std::string id = Device::UniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kDeviceId)) << id;
    EXPECT_EQ(ReadFile(dir.Path() / "data" / "device-id"), id);

    Device::SetPersistentDataPath(dir.Path() / "data");  // as on the next start of the game
    EXPECT_EQ(Device::UniqueIdentifier(), id);

    Device::SetPersistentDataPath(dir.Path() / "other-install");
    EXPECT_NE(Device::UniqueIdentifier(), id);
}

TEST_F(DeviceTest, DamagedIdentifierFileGetsAFreshId) {
    // Asking for the path also creates the folder, so the streams below can open a file in it.
    const fs::path file = Device::PersistentDataPath() / "device-id";
    // The last two contents are valid hex of the wrong length, 31 and 33 digits.
    const char* contents[] = {"", "\n", "not hex at all", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0"};
    for (const char* content : contents) {
        // Without this, the id remembered from the previous round would be returned and the
        // damaged file never read.
        Device::SetPersistentDataPath(dir.Path() / "data");
        {
            // The inner scope closes the stream, so the content is on disk before Device reads it.
            std::ofstream out(file, std::ios::trunc);
            out << content;
        }
        LogCapture log;
        const std::string id = Device::UniqueIdentifier();
        EXPECT_TRUE(std::regex_match(id, kDeviceId)) << content;
        EXPECT_EQ(ReadFile(file), id);
        EXPECT_EQ(ErrorCount(log), 1u) << content;
    }
    // A hand-kept id with surrounding white space and capitals is still the same id.
    Device::SetPersistentDataPath(dir.Path() / "data");
    {
        std::ofstream out(file, std::ios::trunc);
        out << "  0123456789ABCDEF0123456789abcdef\r\n";
    }
    // Only the white space is dropped. The capitals come back as stored, so this id would not
    // match kDeviceId.
    EXPECT_EQ(Device::UniqueIdentifier(), "0123456789ABCDEF0123456789abcdef");
}

// Reading either of these with a plain stream would block or never end.
TEST_F(DeviceTest, AnIdentifierThatIsNoPlainFileIsReplacedWithoutWaiting) {
    const fs::path file = dir.Path() / "data" / "device-id";
    fs::create_directories(file.parent_path());
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "an endless device");
        Device::SetPersistentDataPath(dir.Path() / "data");
        // Clears the regular file left by the previous round; for a link, remove would take the
        // link and not its target.
        fs::remove(file);
        if (pipe) {
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/zero", file);
        }
        LogCapture log;
        const std::string id = Device::UniqueIdentifier();
        EXPECT_TRUE(std::regex_match(id, kDeviceId));
        // ReadFile uses a plain stream, so it can only return the id here if a regular file has
        // taken the place of the pipe or link.
        EXPECT_EQ(ReadFile(file), id);
        EXPECT_EQ(ErrorCount(log), 1u) << log.All();
    }
}

TEST_F(DeviceTest, UnwritableIdentifierStillGivesAnIdForTheRun) {
    fs::create_directories(dir.Path() / "data" / "device-id");  // a folder where the file belongs
    LogCapture log;
    const std::string id = Device::UniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kDeviceId));
    // Nothing could be stored, so the second call can only agree if the id is held in memory.
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    EXPECT_GT(ErrorCount(log), 0u);
}

TEST_F(DeviceTest, AdvertisingIdentifier) {
    const std::string id = Device::AdvertisingIdentifier();
    EXPECT_TRUE(std::regex_match(id, kUuid4)) << id;
    EXPECT_EQ(ReadFile(dir.Path() / "data" / "advertising-id"), id);
    // Guards against one id being cut from the other; two unrelated values would share these eight
    // digits about once in 2^32.
    EXPECT_NE(id.substr(0, 8), Device::UniqueIdentifier().substr(0, 8));

    Device::SetAdTrackingLimited(true);
    EXPECT_EQ(Device::AdvertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
    Device::SetAdTrackingLimited(false);
    // Limiting hides the id without discarding it: the same one returns once the limit is lifted.
    EXPECT_EQ(Device::AdvertisingIdentifier(), id);
}

TEST_F(DeviceTest, DescriptionTexts) {
    EXPECT_TRUE(std::regex_match(Device::OperatingSystem(), std::regex("Linux \\S+ \\S+"))) << Device::OperatingSystem();
    EXPECT_FALSE(Device::DeviceModel().empty());
    EXPECT_TRUE(std::regex_match(Device::Version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+.*")));
    EXPECT_EQ(Device::Platform(), engine::DevicePlatform::LinuxDesktop);
}
