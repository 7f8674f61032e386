// Cost of one durable preferences write (each call is its own committed transaction),
// and of a read. Run: build/bin/bench_prefs
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/PrefsStore.h"

namespace {

// Each benchmark opens a store on a database file in a scratch folder and times one kind of call.
// The process id in the name keeps two runs at once apart, but all benchmarks here share the path,
// so the folder must be gone before the next one starts. The guard is declared before the store,
// so the store is destroyed before its folder.
struct BenchStore {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qilaa-bench-prefs-" + std::to_string(getpid()));
    BenchStore() { std::filesystem::create_directories(dir); }
    ~BenchStore() { std::filesystem::remove_all(dir); }
};

void BM_SetInt(benchmark::State& state) {
    BenchStore tmp;
    platform::PrefsStore store(tmp.dir / "prefs.sqlite");
    int32_t i = 0;
    for (auto _ : state) store.SetInt("gold", ++i);
}
BENCHMARK(BM_SetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetIntManyKeys(benchmark::State& state) {
    BenchStore tmp;
    platform::PrefsStore store(tmp.dir / "prefs.sqlite");
    int32_t i = 0;
    for (auto _ : state) {
        ++i;
        // Keeps the run to 500 keys: i = 499 writes score.499, i = 500 comes back to score.0.
        store.SetInt("score." + std::to_string(i % 500), i);
    }
}
BENCHMARK(BM_SetIntManyKeys)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetString(benchmark::State& state) {
    BenchStore tmp;
    platform::PrefsStore store(tmp.dir / "prefs.sqlite");
    std::string value = "{\"V\":[\"gold\", \"diamonds\", \"score.personal\", \"level.castle.3\"]}";
    for (auto _ : state) {
        // Changes the last character each time, so no write repeats the previous value and the
        // length stays equal.
        value.back() = value.back() == '}' ? ' ' : '}';
        store.SetString("stack.manager.string", value);
    }
}
BENCHMARK(BM_SetString)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
    BenchStore tmp;
    platform::PrefsStore store(tmp.dir / "prefs.sqlite");
    store.SetInt("gold", 5);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("gold"));
}
BENCHMARK(BM_GetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
