// Key-value store costs: reads (in-memory lookups), the per-frame flush, and loading at start.
#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A store file in a fresh temporary folder, removed afterwards.
struct TempStore {
    fs::path folder;
    engine::KeyValueStore store;
    TempStore() {
        // mkdtemp overwrites the trailing X characters in place, so it needs this writable string
        // rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "gv-storebench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store.Open(folder / "prefs.db");
    }
    ~TempStore() {
        // The destructor body runs before the members are destroyed, so without this the folder
        // would be deleted while the store still had its file open.
        store.Close();
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Keys shaped like the game's own ("level12_destroyed_blocks", "Slot3_level").
std::vector<std::string> GameKeys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("level" + std::to_string(i) + "_destroyed_blocks");
    return keys;
}

// Key i gets the value i, and one string and one float join them, so 500 keys make 502 entries.
// The closing Flush leaves nothing pending, which the benchmarks' starting state depends on.
void Fill(engine::KeyValueStore& store, const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i));
    store.SetString("LastTimeInGame", "638412345678901234");
    store.SetFloat("AudioMasterVolume", 0.8f);
    store.Flush();
}

void BM_StoreGetInt(benchmark::State& state) {
    TempStore temp;
    const auto keys = GameKeys(500);
    Fill(temp.store, keys);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(temp.store.GetInt(keys[i]));
        // Walks all the keys in turn, so the lookup isn't of one and the same entry each time.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetMissingKey(benchmark::State& state) {
    TempStore temp;
    Fill(temp.store, GameKeys(500));
    // Fill never writes this key, so each lookup misses and takes the path that uses the default,
    // 1.
    for (auto _ : state) benchmark::DoNotOptimize(temp.store.GetInt("Slot7_level", 1));
}
BENCHMARK(BM_StoreGetMissingKey);

void BM_StoreGetStringView(benchmark::State& state) {
    TempStore temp;
    Fill(temp.store, GameKeys(500));
    for (auto _ : state) benchmark::DoNotOptimize(temp.store.GetStringView("LastTimeInGame"));
}
BENCHMARK(BM_StoreGetStringView);

// One frame of a busy scene: Arg(0) keys set, then the end-of-frame Flush (one transaction).
void BM_StoreSetAndFlushPerFrame(benchmark::State& state) {
    TempStore temp;
    const auto keys = GameKeys(500);
    Fill(temp.store, keys);
    const auto perFrame = static_cast<std::size_t>(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        // keys[k] is unchecked, so an Arg may not exceed the 500 keys made above. The frame number
        // is the value, so after the first frame each Set changes what is stored.
        for (std::size_t k = 0; k < perFrame; ++k) temp.store.SetInt(keys[k], frame);
        temp.store.Flush();
        ++frame;
    }
    state.counters["keys/frame"] = static_cast<double>(perFrame);
}
BENCHMARK(BM_StoreSetAndFlushPerFrame)->Arg(1)->Arg(10)->Arg(100);

// A Set without Flush: only memory and the dirty mark (an existing key allocates nothing).
void BM_StoreSetInt(benchmark::State& state) {
    TempStore temp;
    const auto keys = GameKeys(500);
    Fill(temp.store, keys);
    int value = 0;
    for (auto _ : state) {
        temp.store.SetInt(keys[static_cast<std::size_t>(value) % keys.size()], value);
        ++value;
        // Flushes after every 1024 sets with the timer stopped, so pending changes don't pile up
        // and the write to disk isn't charged to SetInt.
        if ((value & 1023) == 0) {
            state.PauseTiming();
            temp.store.Flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreFlushNothingDirty(benchmark::State& state) {
    TempStore temp;
    Fill(temp.store, GameKeys(500));
    // Fill has already flushed and nothing is set here, so this is what a frame without changes
    // pays.
    for (auto _ : state) benchmark::DoNotOptimize(temp.store.Flush());
}
BENCHMARK(BM_StoreFlushNothingDirty);

// Start-up: open and load a store of Arg(0) keys.
void BM_StoreOpen(benchmark::State& state) {
    TempStore temp;
    Fill(temp.store, GameKeys(static_cast<int>(state.range(0))));
    const fs::path file = temp.store.Path();
    // Closed before the loop so that only the second store, the one being measured, has the file
    // open.
    temp.store.Close();
    engine::KeyValueStore store;
    for (auto _ : state) {
        store.Open(file);
        // Reads the result of the load, 102 entries for Arg 100, so the compiler can't discard it.
        benchmark::DoNotOptimize(store.Count());
    }
    store.Close();
}
BENCHMARK(BM_StoreOpen)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
