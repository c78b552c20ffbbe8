#include "engine/core/AssetCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// "GVASSET" and a format number: a file of any other shape is not ours to trust.
constexpr char kMagic[8] = {'G', 'V', 'A', 'S', 'S', 'E', 'T', '1'};
// Far above the largest entry (the UI atlas is 8 MiB): a bigger file is not one of ours.
constexpr std::size_t kEntryCap = std::size_t{256} << 20;
// Free space the cache never writes into.
constexpr std::uint64_t kFreeMargin = std::uint64_t{64} << 20;

std::atomic<AssetCache*> g_current{nullptr};

// Writes a new file at `path`; why not, or empty.
std::string WriteAll(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return "cannot write " + path.string() + " (" + std::strerror(errno) + ")";
    int failure = 0;
    std::size_t written = 0;
    while (written < bytes.size() && failure == 0) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR) failure = errno;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    return failure == 0 ? std::string() : "cannot write " + path.string() + " (" + std::strerror(failure) + ")";
}

void PutU64(std::string& out, std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    out.append(bytes, 8);
}

bool GetU64(std::string_view& in, std::uint64_t& value) {
    if (in.size() < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[static_cast<std::size_t>(i)])) << (8 * i);
    in.remove_prefix(8);
    return true;
}

// Why `file` is not a whole entry of `key`, or empty when it is; `payload` is set then.
std::string Check(std::string_view file, std::string_view key, std::string_view& payload) {
    if (file.size() < sizeof(kMagic) || std::memcmp(file.data(), kMagic, sizeof(kMagic)) != 0) return "not a cache entry";
    file.remove_prefix(sizeof(kMagic));
    std::uint64_t keyLength = 0, length = 0, checksum = 0;
    if (!GetU64(file, keyLength) || keyLength > file.size()) return "cut short";
    if (file.substr(0, keyLength) != key) return "made by another build";
    file.remove_prefix(keyLength);
    if (!GetU64(file, length) || !GetU64(file, checksum)) return "cut short";
    if (length != file.size()) return length > file.size() ? "cut short" : "longer than it says";
    if (AssetCache::Checksum(file) != checksum) return "damaged";
    payload = file;
    return {};
}

}  // namespace

AssetCache::AssetCache(std::filesystem::path folder, std::string key) : folder_(std::move(folder)), key_(std::move(key)) {}

std::filesystem::path AssetCache::PathOf(std::string_view name) const {
    return folder_ / (std::string(name) + ".bin");
}

bool AssetCache::Load(std::string_view name, const std::function<bool(std::string_view payload)>& use) const {
    const std::filesystem::path path = PathOf(name);
    // O_NONBLOCK: something other than a file at the path (a pipe) must not hold the boot.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) Reject(path, std::string("unreadable (") + std::strerror(errno) + ")");
        return false;  // no entry yet (the first run): nothing to say
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const auto size = static_cast<std::size_t>(regular ? info.st_size : 0);
    if (!regular || size == 0 || size > kEntryCap) {
        ::close(fd);
        Reject(path, !regular ? "not a regular file" : size == 0 ? "empty" : "too large");
        return false;
    }
    // Mapped, not read: no copy of megabytes into a buffer that is only checked and copied again.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        Reject(path, std::string("unreadable (") + std::strerror(errno) + ")");
        return false;
    }
    struct Unmap {
        void* at;
        std::size_t size;
        ~Unmap() { ::munmap(at, size); }
    } unmap{mapped, size};
    std::string_view payload;
    const std::string why = Check(std::string_view(static_cast<const char*>(mapped), size), key_, payload);
    if (!why.empty()) {
        Reject(path, why);
        return false;
    }
    ++hits_;
    return use(payload);
}

void AssetCache::Reject(const std::filesystem::path& path, std::string_view why) const {
    ++rejected_;
    if (reported_.exchange(true)) return;
    Log::Infof("Asset cache: {} is {}; it is made again (any others silently).", path.string(), why);
}

bool AssetCache::Store(std::string_view name, std::string_view payload) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // The cache only saves time; the saves need the disk more. It writes while the disk keeps a
    // good margin free, and otherwise the asset is simply made again next time.
    struct statvfs disk {};
    if (::statvfs(folder_.c_str(), &disk) == 0) {
        const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
        if (free < kFreeMargin + 2 * payload.size()) {
            if (!reported_.exchange(true))
                Log::Infof("Asset cache: the disk holding {} is nearly full; generated assets are not kept.",
                           folder_.string());
            return false;
        }
    }
    std::string file;
    file.reserve(sizeof(kMagic) + 24 + key_.size() + payload.size());
    file.append(kMagic, sizeof(kMagic));
    PutU64(file, key_.size());
    file += key_;
    PutU64(file, payload.size());
    PutU64(file, Checksum(payload));
    file.append(payload);
    // A name of its own per writer (games may share a cache folder), then a rename over the entry:
    // a reader sees the old entry or the new one, never half of one. No sync: a crash that loses
    // the bytes leaves an entry the checksum refuses, and it is made again.
    static std::atomic<unsigned> writes{0};
    const std::filesystem::path target = PathOf(name);
    std::filesystem::path temporary = target;
    temporary += "." + std::to_string(::getpid()) + "-" + std::to_string(writes++) + ".writing";
    std::string error = WriteAll(temporary, file);
    if (error.empty()) {
        std::filesystem::rename(temporary, target, ec);
        if (!ec) return true;
        error = "cannot replace " + target.string() + " (" + ec.message() + ")";
    }
    std::filesystem::remove(temporary, ec);
    if (!reported_.exchange(true)) Log::Warningf("Asset cache: {}; the asset is made again next time.", error);
    return false;
}

std::uint64_t AssetCache::Checksum(std::string_view bytes) {
    // FNV-1a's prime over 8-byte words in four independent lanes: the lanes keep the multiplier
    // busy, so megabytes take well under a millisecond.
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t lanes[4] = {14695981039346656037ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    const std::size_t words = bytes.size() / 8;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    auto word = [data](std::size_t i) {
        std::uint64_t w = 0;
        std::memcpy(&w, data + i * 8, 8);  // the machine's byte order: entries never leave it
        return w;
    };
    std::size_t i = 0;
    for (; i + 4 <= words; i += 4)
        for (std::size_t lane = 0; lane < 4; ++lane) lanes[lane] = (lanes[lane] ^ word(i + lane)) * kPrime;
    for (; i < words; ++i) lanes[0] = (lanes[0] ^ word(i)) * kPrime;
    std::uint64_t hash = lanes[0];
    for (std::size_t lane = 1; lane < 4; ++lane) hash = (hash ^ (lanes[lane] >> 29) ^ lanes[lane]) * kPrime;
    for (std::size_t b = words * 8; b < bytes.size(); ++b) hash = (hash ^ data[b]) * kPrime;
    return (hash ^ bytes.size()) * kPrime;
}

AssetCache* AssetCache::Current() { return g_current.load(); }

AssetCache::Scope::Scope(AssetCache* cache) : previous_(g_current.exchange(cache)) {}

AssetCache::Scope::~Scope() { g_current.store(previous_); }

}  // namespace engine
