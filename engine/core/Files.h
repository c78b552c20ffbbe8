// engine/core/Files.h — reading and writing the small files the game keeps (caches, settings
// assets, identifiers) so that no file can hang or bloat the process.
//
// - ReadRegularFile reads at most `maxBytes` of a regular file. Anything else at the path (a
//   folder, a pipe, a device, a socket) is refused without blocking: the open never waits for a
//   writer and nothing is read before the type is known. A file larger than the cap is refused
//   whole rather than cut, because half a document is worse than none.
// - WriteFileAtomically writes beside the target, syncs, then renames over it: a crash or a
//   full disk in the middle leaves the previous file whole. Every write error is reported,
//   including the ones a buffered stream would swallow (a short write, a failed close).
// - AppendToRegularFile adds to the end of a regular file (made if absent), never waiting on a
//   pipe or a device that sits at the path instead, and reports short writes.
// All return a reason in `error` when they fail; none throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;  // the whole file when Ok, empty otherwise
    std::string error;  // why not, when not Ok ("" for Missing)
    bool Ok() const { return status == ReadStatus::Ok; }
};

// 1 MiB: far above any document the game writes itself.
inline constexpr std::size_t kDefaultFileCap = std::size_t{1} << 20;

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes = kDefaultFileCap);

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

bool AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace engine
