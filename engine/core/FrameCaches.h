// engine/core/FrameCaches.h — one switch for the engine's frame caches: cached world transforms,
// UI layout done only where something changed, and the headless run that leaves out work whose
// only product is a picture.
//
// On by default. The caches must never change a result, so tests turn them off with
// `ScopedFrameCachesOff` and compare a run with them against a run without. Main thread only.
#pragma once

namespace engine {

class FrameCaches {
public:
    static bool Enabled() { return enabled_; }

private:
    friend class ScopedFrameCachesOff;
    static inline bool enabled_ = true;
};

// Turns the caches off for its lifetime (nests; the outermost restores them).
class ScopedFrameCachesOff {
public:
    ScopedFrameCachesOff() : was_(FrameCaches::enabled_) { FrameCaches::enabled_ = false; }
    ~ScopedFrameCachesOff() { FrameCaches::enabled_ = was_; }
    ScopedFrameCachesOff(const ScopedFrameCachesOff&) = delete;
    ScopedFrameCachesOff& operator=(const ScopedFrameCachesOff&) = delete;

private:
    bool was_;
};

// What `work` gives with the caches off: the uncached half of a with-and-without comparison.
template <class Work>
auto WithoutFrameCaches(Work work) {
    ScopedFrameCachesOff off;
    return work();
}

}  // namespace engine
