// The question picker on the game's own bank: one ordinary fetch (ten questions) for a
// player who has been served `served` questions, and the served list after a fetch by id.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <variant>

#include "server/model/QuestionBank.h"
#include "server/model/QuestionPicker.h"

namespace {

const server::QuestionBank& Bank() {
    static const server::QuestionBank bank = [] {
        const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "server/data/questions";
        auto loaded = server::QuestionBank::Load(folder);
        if (!std::holds_alternative<server::QuestionBank>(loaded)) std::abort();
        return std::get<server::QuestionBank>(std::move(loaded));
    }();
    return bank;
}

// The served list of a player who has played `count` questions.
std::vector<int> History(std::size_t count) {
    std::mt19937_64 rng(3);
    std::vector<int> served;
    for (int round = 0; round < 1000 && served.size() < count; ++round) {
        auto batch = server::PickBatch(Bank(), served, static_cast<int>(served.size() % 40), rng);
        served = std::move(batch.served);
    }
    served.resize(count);
    return served;
}

void BM_PickBatch(benchmark::State& state) {
    const auto served = History(static_cast<std::size_t>(state.range(0)));
    std::mt19937_64 rng(11);
    for (auto _ : state) benchmark::DoNotOptimize(server::PickBatch(Bank(), served, 15, rng));
}
BENCHMARK(BM_PickBatch)->Arg(0)->Arg(200)->Arg(1000);

void BM_Remember(benchmark::State& state) {
    const auto served = History(200);
    const std::vector<int> fetched(served.begin(), served.begin() + 10);
    for (auto _ : state) benchmark::DoNotOptimize(server::Remember(served, fetched, Bank()));
}
BENCHMARK(BM_Remember);

}  // namespace
