// Cost of one storage item save: the value write and its change-stack push, committed
// together to the device store in a throwaway profile folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "modules/storage/IntStorageItem.h"
#include "modules/storage/StorageItemsManager.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"

using namespace Tovaro::Storage;

namespace {

class ScratchProfile {
public:
    ScratchProfile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qilaa-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        platform::PrefsStore::CloseDevice();
        platform::Profile::UseDir(dir_);
        StorageItemsManager::DropCachedValues();
    }
    ~ScratchProfile() {
        platform::PrefsStore::CloseDevice();
        StorageItemsManager::DropCachedValues();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

// The key is new to the int stack every time, so each save also rewrites the stack.
void BM_SaveWithStackPush(benchmark::State& state) {
    ScratchProfile profile;
    IntStorageItem gold("gold");
    int32_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StorageItemsManager::IntStackStorage().Set({});
        state.ResumeTiming();
        gold.Set(++value).Save();
    }
}
BENCHMARK(BM_SaveWithStackPush);

// The usual case during play: the key is already waiting in its stack.
void BM_SaveAlreadyStacked(benchmark::State& state) {
    ScratchProfile profile;
    IntStorageItem gold("gold");
    gold.Save();
    int32_t value = 0;
    for (auto _ : state) gold.Set(++value).Save();
}
BENCHMARK(BM_SaveAlreadyStacked);

}  // namespace
