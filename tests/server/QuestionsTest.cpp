#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "ServerTestSupport.h"
#include "server/model/QuestionPicker.h"

namespace servertest {
namespace {

// Follows what one player was served, level by level: a question may come back only
// once every other question of its level was served since the level last started over.
// The batch that starts a level over counts in the new round, as the server keeps it.
class Rounds {
public:
    explicit Rounds(const server::QuestionBank& bank) : bank_(bank) {
        for (const auto& q : bank.Questions()) ++size_[q.level];
    }
    // Empty when the batch is fine, else what went wrong.
    std::string Serve(const std::vector<int>& ids) {
        std::set<int> batch;
        for (int id : ids) {
            if (!batch.insert(id).second) return "twice in one batch: " + std::to_string(id);
            const auto level = bank_.Find(id)->level;
            auto& seen = round_[level];
            if (seen.count(id)) {
                if (seen.size() != size_[level])
                    return "question " + std::to_string(id) + " repeated while its level had unseen ones";
                ++startedOver_[level];
                seen.clear();
                for (int earlier : batch)
                    if (bank_.Find(earlier)->level == level) seen.insert(earlier);
            }
            seen.insert(id);
        }
        return {};
    }
    int StartedOver(server::Level level) { return startedOver_[level]; }

private:
    const server::QuestionBank& bank_;
    std::map<server::Level, std::size_t> size_;
    std::map<server::Level, std::set<int>> round_;
    std::map<server::Level, int> startedOver_;
};

class QuestionsTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        token_ = TokenOf("device-1");
    }
    nlohmann::json Get(const std::string& order, const std::string& ids, const std::string& token = "") {
        return Call("question/get.php", {{"GameId", "parvel_trip"},
                                         {"Token", token.empty() ? token_ : token},
                                         {"Order", order},
                                         {"Ids", ids},
                                         {"Mode", "PersonalChallange"},
                                         {"ChallengeType", "Normal"}});
    }
    static std::vector<int> Ids(const nlohmann::json& reply) {
        std::vector<int> ids;
        for (const auto& q : reply["Questions"]) ids.push_back(q["Id"]);
        return ids;
    }
    std::string token_;
};

TEST_F(QuestionsTest, AnOrdinaryFetchAnswersTenWellFormedQuestionsNotServedLately) {
    Rounds rounds(bank_);
    for (int batch = 0; batch < 3; ++batch) {
        const auto reply = Get(std::to_string(batch * 10), "");
        ExpectOk(reply);
        ASSERT_EQ(reply["Questions"].size(), 10u);
        for (const auto& q : reply["Questions"]) {
            const auto* source = bank_.Find(q["Id"]);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(q["Question"], source->text);
            EXPECT_EQ(q["Options"].size(), 4u);
            EXPECT_EQ(q["Correct"], source->correct);
            EXPECT_EQ(q["Level"].get<std::string>(), std::string(1, server::LevelLetter(source->level)));
        }
        EXPECT_EQ(rounds.Serve(Ids(reply)), "");
    }
    // Another player's history is their own.
    EXPECT_EQ(Get("0", "", TokenOf("device-2"))["Questions"].size(), 10u);
}

TEST_F(QuestionsTest, IdsAnswerExactlyThoseQuestionsInThatOrder) {
    const auto reply = Get("0", "201,5,103,5");
    ExpectOk(reply);
    EXPECT_EQ(Ids(reply), (std::vector<int>{201, 5, 103, 5}));

    struct Case {
        const char* order;
        const char* ids;
        const char* parameter;
    } refused[] = {{"0", "5,999", "Ids"}, {"0", "5,x", "Ids"}, {"0", "5,,6", "Ids"}, {"abc", "", "Order"}, {"-1", "", "Order"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.ids);
        ExpectError(Get(c.order, c.ids), "wrong", c.parameter);
    }
}

TEST_F(QuestionsTest, QuestionsFetchedByIdAreNotServedAgainInTheNextBatch) {
    Rounds rounds(bank_);
    const auto fetched = Ids(Get("0", "1,2,3,4,5,6,7,8,9,10,201,202"));  // ten easy, two hard
    ASSERT_EQ(rounds.Serve(fetched), "");
    for (int batch = 0; batch < 4; ++batch) ASSERT_EQ(rounds.Serve(Ids(Get("20", ""))), "") << batch;
}

TEST(QuestionPicker, LeansHarderAsTheMatchGoesOn) {
    const auto bank = LoadFixtureBank();
    std::mt19937_64 rng(7);
    auto hardShare = [&](int order) {
        int hard = 0, total = 0;
        for (int i = 0; i < 300; ++i) {
            server::ServedQuestions none;
            none.Follow(bank);
            for (std::size_t index : server::PickBatch(bank, none, order, rng)) {
                hard += bank.Questions()[index].level == server::Level::Hard;
                ++total;
            }
        }
        return static_cast<double>(hard) / total;
    };
    const double early = hardShare(0), late = hardShare(30);
    EXPECT_LT(early, 0.25);
    EXPECT_GT(late, 0.4);
}

// Forty matches of ten questions over a bank of twelve per level: each level is used up
// several times, and no question comes back while its level has unseen ones.
TEST_F(QuestionsTest, NoQuestionComesBackWhileUnseenOnesOfItsLevelRemain) {
    Rounds rounds(bank_);
    for (int match = 0; match < 40; ++match) {
        const auto ids = Ids(Get(std::to_string(match * 7 % 40), ""));
        ASSERT_EQ(ids.size(), 10u);
        const auto fault = rounds.Serve(ids);
        ASSERT_EQ(fault, "") << "match " << match;
    }
    // 400 questions over 36: every level went round more than once.
    for (auto level : {server::Level::Easy, server::Level::Medium, server::Level::Hard})
        EXPECT_GE(rounds.StartedOver(level), 2) << server::LevelLetter(level);
}

// Levels of 130 questions (three words of marks each, the last one partly used): each is
// served whole before any of its questions comes back, also across a restart that reads
// the list back from its stored ids.
TEST(QuestionPicker, LargeLevelsAreServedWholeAcrossRestarts) {
    nlohmann::json items = nlohmann::json::array();
    for (int id = 1; id <= 390; ++id) {
        const std::string n = std::to_string(id);
        items.push_back({{"id", id}, {"question", "سؤال رقم " + n + "؟"}, {"options", {"أ" + n, "ب" + n, "ج" + n, "د" + n}},
                         {"correct", id % 4}, {"level", std::string(1, "EMH"[id % 3])}, {"category", "عام"}});
    }
    auto loaded = server::QuestionBank::FromTexts({{"bank.json", items.dump()}});
    ASSERT_TRUE(std::holds_alternative<server::QuestionBank>(loaded));
    const auto bank = std::make_shared<const server::QuestionBank>(std::get<server::QuestionBank>(std::move(loaded)));
    Rounds rounds(*bank);
    std::mt19937_64 rng(5);
    server::ServedQuestions served;
    for (int batch = 0; batch < 150; ++batch) {
        if (batch % 10 == 9) served = server::ServedQuestions(served.Ids());  // read back after a restart
        served.Follow(bank);
        std::vector<int> ids;
        for (std::size_t index : server::PickBatch(*bank, served, 15, rng)) ids.push_back(bank->Questions()[index].id);
        ASSERT_EQ(ids.size(), server::kBatchSize);
        ASSERT_EQ(rounds.Serve(ids), "") << "batch " << batch;
    }
    for (auto level : {server::Level::Easy, server::Level::Medium, server::Level::Hard})
        EXPECT_GE(rounds.StartedOver(level), 2) << server::LevelLetter(level);
}

TEST(QuestionPicker, ALevelStartsOverOnlyWhenUsedUpAndKeepsTheOthersHistory) {
    const auto bank = LoadFixtureBank();
    std::vector<int> served;
    for (const auto& q : bank.Questions())
        if (q.level != server::Level::Hard) served.push_back(q.id);  // every easy and medium one
    std::mt19937_64 rng(1);
    // Order 30 leans hard, so the batch takes unseen hard questions and starts easy or
    // medium over only for the questions it draws from those levels.
    server::ServedQuestions history(served);
    history.Follow(bank);
    const auto batch = server::PickBatch(bank, history, 30, rng);
    ASSERT_EQ(batch.size(), server::kBatchSize);
    const auto& kept = history.Ids();
    std::set<server::Level> drawn;
    for (std::size_t index : batch) drawn.insert(bank.Questions()[index].level);
    for (int id : kept) {
        const auto level = bank.Find(id)->level;
        const bool inBatch = std::any_of(batch.begin(), batch.end(),
                                         [&](std::size_t i) { return bank.Questions()[i].id == id; });
        // A level drawn from after it was used up keeps only this batch's questions.
        if (level != server::Level::Hard && drawn.count(level)) {
            EXPECT_TRUE(inBatch) << id;
        }
    }
    for (const auto& q : bank.Questions()) {
        const bool wasKept = std::find(kept.begin(), kept.end(), q.id) != kept.end();
        if (q.level != server::Level::Hard && !drawn.count(q.level)) {
            EXPECT_TRUE(wasKept) << q.id;
        }
    }

    // Fetches by id join the history once each; ids the bank no longer holds leave it.
    server::ServedQuestions fetched({5, 999, 6});
    fetched.Follow(bank);
    server::Remember(bank, fetched, {6, 7, 7});
    EXPECT_EQ(fetched.Ids(), (std::vector<int>{5, 6, 7}));
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Workers share one storage: many players logging in and fetching at once must each
// get their own account and their own history of questions served.
TEST_F(QuestionsTest, ConcurrentPlayersKeepTheirOwnAccountsAndHistories) {
    constexpr int kPlayers = 8;
    std::vector<std::string> ids(kPlayers);
    std::vector<int> repeats(kPlayers, 0), failures(kPlayers, 0);
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p) {
        threads.emplace_back([&, p] {
            server::Request login{"player/login_with_custom_id.php",
                                  {{"a", "b"}, {"GameId", "parvel_trip"}, {"CustomId", "parallel-" + std::to_string(p)}}};
            const auto reply = nlohmann::json::parse(api_->Handle(login).body);
            ids[p] = reply.value("PlayerID", "");
            const std::string token = reply.value("Token", "");
            Rounds rounds(bank_);
            for (int batch = 0; batch < 3; ++batch) {
                server::Request get{"question/get.php",
                                    {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", token}, {"Order", "0"}, {"Ids", ""}}};
                const auto questions = nlohmann::json::parse(api_->Handle(get).body);
                if (questions.value("isError", true)) ++failures[p];
                std::vector<int> served;
                for (const auto& q : questions["Questions"]) served.push_back(q["Id"].get<int>());
                repeats[p] += !rounds.Serve(served).empty();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(kPlayers));
    EXPECT_EQ(repeats, std::vector<int>(kPlayers, 0));
    EXPECT_EQ(failures, std::vector<int>(kPlayers, 0));
}

}  // namespace
}  // namespace servertest
