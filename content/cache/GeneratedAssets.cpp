/*
 * Turns generated pixels and sound clips into byte strings for the asset cache and back, and wraps
 * the cache so that callers work the same with or without one. Writer and Reader are mirror
 * images: a change to the order or width of a field in a pack function needs the same change in
 * its unpack function. Unpacking checks every length against the bytes left and refuses a payload
 * as a whole. The file also builds the key describing what the assets depend on, and keeps the
 * hooks that make other code drop its generated assets.
 */
#include "content/cache/GeneratedAssets.h"

#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <mutex>

#include "content/GeneratorFingerprint.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace content {

// The payloads are the raw bytes of floats and integers: a big-endian machine would read them
// wrongly, so such a build refuses to compile rather than to draw garbage.
static_assert(std::endian::native == std::endian::little, "cache payloads are little-endian");

namespace {

// Appends plain values and arrays; every array is preceded by its element count.
class Writer {
public:
    template <class T>
    void Value(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    template <class T>
    void Array(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Counts are written as 64 bits whatever size_t is, since Reader reads them at that width.
        Value(static_cast<std::uint64_t>(values.size()));
        if (!values.empty()) out_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    void Text(std::string_view text) {
        Value(static_cast<std::uint64_t>(text.size()));
        out_.append(text);
    }
    void Bytes(const std::uint8_t* bytes, std::size_t count) {
        if (count > 0) out_.append(reinterpret_cast<const char*>(bytes), count);
    }
    // Moves the buffer out, so it is the last call on a writer.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads what Writer wrote; any read past the end (or an absurd count) fails the whole payload.
class Reader {
public:
    // Only a view is held: the payload must outlive the reader. Each successful read cuts its
    // bytes off the front.
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    bool Value(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (in_.size() < sizeof(T)) return false;
        // Copied rather than cast, because a value after a text or an odd run may start at an
        // unaligned address.
        std::memcpy(&value, in_.data(), sizeof(T));
        in_.remove_prefix(sizeof(T));
        return true;
    }
    template <class T>
    bool Array(std::vector<T>& values) {
        std::uint64_t count = 0;
        // Dividing the bytes left avoids the overflow that count * sizeof(T) could have, and it
        // bounds the resize below. With 10 bytes left, at most 2 floats are accepted.
        if (!Value(count) || count > in_.size() / sizeof(T)) return false;
        static_assert(std::is_trivially_copyable_v<T>);
        values.resize(static_cast<std::size_t>(count));
        if (count > 0) std::memcpy(values.data(), in_.data(), values.size() * sizeof(T));
        in_.remove_prefix(values.size() * sizeof(T));
        return true;
    }
    bool Text(std::string& text) {
        std::uint64_t count = 0;
        if (!Value(count) || count > in_.size()) return false;
        text.assign(in_.substr(0, static_cast<std::size_t>(count)));
        in_.remove_prefix(static_cast<std::size_t>(count));
        return true;
    }
    bool Bytes(std::uint8_t* into, std::size_t count) {
        if (in_.size() < count) return false;
        if (count > 0) std::memcpy(into, in_.data(), count);
        in_.remove_prefix(count);
        return true;
    }
    bool AtEnd() const { return in_.empty(); }

private:
    std::string_view in_;
};

// Size and modification second of a file, such as "1024@50", or "none" if it cannot be examined.
// Replacing a font thereby normally changes the key.
std::string FontStamp(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return "none";
    return std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec);
}

std::mutex& ForgetMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& ForgetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

// Joins device version, generator fingerprint and the stamps of both fonts; a change in any one of
// them gives another key.
std::string GeneratedAssetsKey() {
    return engine::Device::Version() + "/" + kGeneratorFingerprint + "/" + FontStamp(engine::FontSet::kRegularPath) +
           "/" + FontStamp(engine::FontSet::kBoldPath);
}

namespace detail {

bool CacheInstalled() { return engine::AssetCache::Current() != nullptr; }

// False without a cache, so callers can simply go on to generate the asset.
bool LoadCached(std::string_view name, const std::function<bool(std::string_view)>& use) {
    engine::AssetCache* cache = engine::AssetCache::Current();
    return cache && cache->Load(name, use);
}

void StoreCached(std::string_view name, const std::string& payload) {
    if (engine::AssetCache* cache = engine::AssetCache::Current()) cache->Store(name, payload);
}

void ReportBadPayload(std::string_view name) {
    engine::Log::Infof("Asset cache: the entry '{}' does not fit this build; it is made again.", name);
}

}  // namespace detail

// Most of the atlas is transparent between and below its sprites: runs of zero pixels are stored
// as counts, the rest as they are. Layout: width, height, then (zero run, literal run, literal
// pixels) groups up to width × height pixels.
std::string PackPixels(int width, int height, const std::vector<std::uint8_t>& rgba) {
    Writer w;
    w.Value(std::int32_t{width});
    w.Value(std::int32_t{height});
    // The count comes from the buffer, not from width × height; if the two disagree, UnpackPixels
    // will reject the result.
    const std::size_t count = rgba.size() / 4;
    auto pixel = [&rgba](std::size_t i) {
        std::uint32_t p = 0;
        // Reads all four channels as one number, so a pixel joins a zero run only if colour and
        // alpha are both zero.
        std::memcpy(&p, rgba.data() + i * 4, 4);
        return p;
    };
    // Pixels 0 0 A B 0 become the groups (2, 2, A B) and (1, 0). Whatever pixel i is, one of the
    // two inner loops consumes it, so each round advances.
    std::size_t i = 0;
    while (i < count) {
        const std::size_t zeroStart = i;
        while (i < count && pixel(i) == 0) ++i;
        const std::size_t literalStart = i;
        while (i < count && pixel(i) != 0) ++i;
        w.Value(static_cast<std::uint32_t>(literalStart - zeroStart));
        w.Value(static_cast<std::uint32_t>(i - literalStart));
        w.Bytes(rgba.data() + literalStart * 4, (i - literalStart) * 4);
    }
    return w.Take();
}

bool UnpackPixels(std::string_view payload, int width, int height, std::vector<std::uint8_t>& rgba) {
    Reader r(payload);
    std::int32_t w = 0, h = 0;
    if (!r.Value(w) || !r.Value(h) || w != width || h != height || width <= 0 || height <= 0) return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Starts out all zero, so a zero run needs no writing, only a step forward. The caller's rgba
    // is replaced at the very end and stays untouched on failure.
    std::vector<std::uint8_t> pixels(count * 4, 0);
    std::size_t at = 0;
    while (!r.AtEnd()) {
        std::uint32_t zeros = 0, literals = 0;
        if (!r.Value(zeros) || !r.Value(literals)) return false;
        // `at` never exceeds count, and the first test guarantees that count - at - zeros in the
        // second cannot wrap below zero.
        if (zeros > count - at || literals > count - at - zeros) return false;
        at += zeros;
        if (!r.Bytes(pixels.data() + at * 4, static_cast<std::size_t>(literals) * 4)) return false;
        at += literals;
    }
    // Groups that end early would leave the rest blank, so they count as a failure too.
    if (at != count) return false;
    rgba = std::move(pixels);
    return true;
}

// Every pointer in the list must be set; the clips are read without a null check.
std::string PackClips(const std::vector<engine::AudioClipPtr>& clips) {
    Writer w;
    w.Value(static_cast<std::uint64_t>(clips.size()));
    for (const engine::AudioClipPtr& clip : clips) {
        w.Text(clip->Name());
        w.Value(std::int32_t{clip->Channels()});
        w.Value(std::int32_t{clip->Frequency()});
        w.Array(clip->Samples());
    }
    return w.Take();
}

std::optional<std::vector<engine::AudioClipPtr>> UnpackClips(std::string_view payload) {
    Reader r(payload);
    std::uint64_t count = 0;
    // Each clip takes more than one byte, so a count above the payload's size cannot be genuine.
    if (!r.Value(count) || count > payload.size()) return std::nullopt;
    std::vector<engine::AudioClipPtr> clips;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t channels = 0, frequency = 0;
        std::vector<float> samples;
        if (!r.Text(name) || !r.Value(channels) || !r.Value(frequency) || !r.Array(samples)) return std::nullopt;
        // Only shapes the synthesiser makes: anything else would be "repaired" with an error line.
        if ((channels != 1 && channels != 2) || frequency <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
            return std::nullopt;
        clips.push_back(engine::MakeAudioClip(std::move(name), std::move(samples), channels, frequency));
    }
    // Leftover bytes mean the layout differs from what was read, so the clips are not used.
    if (!r.AtEnd()) return std::nullopt;
    return clips;
}

// Hooks are never removed: each one runs at every later ForgetGeneratedAssets, so what it captures
// must stay valid.
void OnForgetGeneratedAssets(std::function<void()> forget) {
    std::lock_guard lock(ForgetMutex());
    ForgetHooks().push_back(std::move(forget));
}

void ForgetGeneratedAssets() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(ForgetMutex());
        // Copied under the lock and run outside it, so a hook may itself register another without
        // deadlocking; the new one first runs at the next call.
        hooks = ForgetHooks();
    }
    for (const auto& hook : hooks) hook();
}

}  // namespace content
