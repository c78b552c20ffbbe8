// A fresh folder under the system temp directory (or a given folder), removed with everything in it at scope end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const char* prefix = "gravelorn-test") : TempDir(prefix, std::filesystem::temp_directory_path()) {}
    TempDir(const char* prefix, const std::filesystem::path& parent) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
