// The store's open path over whatever file a damaged disk leaves: it opens (moving damage aside)
// or falls back to memory, every value it loaded reads back, and a second open sees what the
// first one saved.
#include <system_error>

#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        fuzzing::Quiet();
        return fuzzing::DataFolder() / "store";
    }();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "prefs.sqlite";
    fuzzing::WriteFile(file, fuzzing::Text(data, size));
    bool persistent = false;
    {
        engine::KeyValueStore store;
        persistent = store.Open(file);
        (void)store.GetInt("Money");
        (void)store.GetStringView("LastTimeInGame");
        store.SetInt("Money", 42);
        store.SetString("Probe", "x");
        if (!store.Flush() && persistent) __builtin_trap();  // a healthy file takes a small write
    }
    engine::KeyValueStore again;
    if (persistent && (!again.Open(file) || again.GetInt("Money") != 42)) __builtin_trap();
    return 0;
}
