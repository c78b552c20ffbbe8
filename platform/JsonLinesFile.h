// platform/JsonLinesFile.h — what a desktop stand-in would have sent, kept where a person or a
// test can read it: one JSON object per line, appended to a file.
//
// The file is named at construction; an empty path means `defaultName` in the persistent-data
// folder, resolved at each write (so --data-dir and tests move it). A line that cannot be
// written is lost and logged once, "<owner>: cannot append to ...", until a write succeeds again;
// the game goes on. Texts with broken UTF-8 are repaired rather than dropped. Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class JsonLinesFile {
public:
    JsonLinesFile(std::string owner, std::string defaultName, std::filesystem::path file = {});

    std::filesystem::path Path() const;
    // The line as written (for the callers' verbose logs), or "" when it could not be written.
    std::string Append(const nlohmann::ordered_json& line);
    std::uint64_t WrittenCount() const { return written_; }
    void ForgetFailure() { writeFailed_ = false; }

private:
    std::string owner_, defaultName_;
    std::filesystem::path file_;
    bool writeFailed_ = false;  // logged once, not per line
    std::uint64_t written_ = 0;
};

}  // namespace platform
