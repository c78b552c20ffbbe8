#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace engine {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes all of `bytes`; the errno of the failure, or 0.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileRead result;
    // O_NONBLOCK: opening a pipe with no writer (or a device) must not wait; reads of a regular
    // file ignore the flag.
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = ReadStatus::Missing;
            return result;
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {  // a socket cannot even be opened
            result.status = ReadStatus::NotRegular;
            result.error = fmt::format("{} is not a regular file", path.string());
            return result;
        }
        result.error = fmt::format("cannot open {} ({})", path.string(), ErrnoText(error));
        return result;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        result.error = fmt::format("cannot inspect {} ({})", path.string(), ErrnoText(errno));
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotRegular;
        result.error = fmt::format("{} is not a regular file", path.string());
        return result;
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = fmt::format("{} is larger than {} bytes", path.string(), maxBytes);
        return result;
    }
    // The size may change while reading (another writer): read up to one byte past the cap, so
    // a file that grew is caught instead of being cut.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t used = 0;
    char probe = 0;
    for (;;) {
        char* into = used < bytes.size() ? bytes.data() + used : &probe;
        const std::size_t room = used < bytes.size() ? bytes.size() - used : 1;
        const ssize_t n = ::read(file.fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = fmt::format("cannot read {} ({})", path.string(), ErrnoText(errno));
            return result;
        }
        if (n == 0) break;
        if (into == &probe) {
            if (bytes.size() >= maxBytes) {
                result.status = ReadStatus::TooLarge;
                result.error = fmt::format("{} is larger than {} bytes", path.string(), maxBytes);
                return result;
            }
            bytes.push_back(probe);
            ++used;
            continue;
        }
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::filesystem::path temporary = path;
    temporary += ".writing";
    std::error_code ec;
    // The temporary name is ours: whatever a crash or a hand left there (a pipe would block a
    // plain open, a link would send the bytes elsewhere) goes, and the file is made new.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = fmt::format("cannot write {} ({})", temporary.string(), ErrnoText(errno));
        return false;
    }
    int failure = WriteAll(fd, bytes);
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) {
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return true;
        error = fmt::format("cannot replace {} ({})", path.string(), ec.message());
    } else {
        error = fmt::format("cannot write {} ({})", temporary.string(), ErrnoText(failure));
    }
    std::filesystem::remove(temporary, ec);
    return false;
}

bool AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    // O_NONBLOCK: opening a pipe without a reader fails at once instead of waiting for one.
    Descriptor file;
    file.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (file.fd < 0) {
        error = fmt::format("cannot open {} ({})", path.string(), ErrnoText(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = fmt::format("{} is not a regular file", path.string());
        return false;
    }
    if (const int failure = WriteAll(file.fd, bytes); failure != 0) {
        error = fmt::format("cannot append to {} ({})", path.string(), ErrnoText(failure));
        return false;
    }
    return true;
}

}  // namespace engine
