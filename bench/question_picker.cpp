// The question picker on the game's own bank: one ordinary fetch (ten questions) for a
// player who has been served `served` questions, and a fetch by id.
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
    server::ServedQuestions served;
    served.Follow(Bank());
    for (int round = 0; round < 1000 && served.Ids().size() < count; ++round)
        server::PickBatch(Bank(), served, static_cast<int>(served.Ids().size() % 40), rng);
    auto ids = served.Ids();
    ids.resize(count);
    return ids;
}

// A player's list held in memory between fetches, as the server holds it: each fetch
// costs its batch. The list goes on growing and starting levels over as a player's does.
void BM_PickBatch(benchmark::State& state) {
    server::ServedQuestions served(History(static_cast<std::size_t>(state.range(0))));
    served.Follow(Bank());
    std::mt19937_64 rng(11);
    for (auto _ : state) benchmark::DoNotOptimize(server::PickBatch(Bank(), served, 15, rng));
}
BENCHMARK(BM_PickBatch)->Arg(0)->Arg(200)->Arg(1000);

// A list read back from the database (or the bank changed): its marks are made first.
void BM_PickBatchFromStored(benchmark::State& state) {
    const auto ids = History(static_cast<std::size_t>(state.range(0)));
    std::mt19937_64 rng(11);
    for (auto _ : state) {
        server::ServedQuestions served(ids);
        served.Follow(Bank());
        benchmark::DoNotOptimize(server::PickBatch(Bank(), served, 15, rng));
    }
}
BENCHMARK(BM_PickBatchFromStored)->Arg(200)->Arg(1000);

void BM_Remember(benchmark::State& state) {
    const auto ids = History(200);
    const std::vector<int> fetched(ids.begin(), ids.begin() + 10);
    server::ServedQuestions served(ids);
    served.Follow(Bank());
    for (auto _ : state) {
        server::Remember(Bank(), served, fetched);
        benchmark::DoNotOptimize(served.Ids().data());
    }
}
BENCHMARK(BM_Remember);

}  // namespace
