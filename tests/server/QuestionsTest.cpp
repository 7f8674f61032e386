#include <set>
#include <thread>

#include "ServerTestSupport.h"
#include "server/model/QuestionPicker.h"

namespace servertest {
namespace {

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
    std::set<int> seen;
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
            EXPECT_TRUE(seen.insert(q["Id"].get<int>()).second) << "served twice: " << q["Id"];
        }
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
    Get("0", "1,2,3,4,5,6,7,8,9,10,11,12");
    for (int id : Ids(Get("0", ""))) EXPECT_GT(id, 12) << "easy question served again";
}

TEST(QuestionPicker, LeansHarderAsTheMatchGoesOn) {
    const auto bank = LoadFixtureBank();
    std::mt19937_64 rng(7);
    auto hardShare = [&](int order) {
        int hard = 0, total = 0;
        for (int i = 0; i < 300; ++i) {
            for (std::size_t index : server::PickBatch(bank, {}, order, rng)) {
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

TEST(QuestionPicker, AfterTheWholeBankItServesTheLeastRecentQuestions) {
    const auto bank = LoadFixtureBank();
    std::vector<int> recent;
    for (const auto& q : bank.Questions()) recent.push_back(q.id);  // oldest first
    std::mt19937_64 rng(1);
    const auto batch = server::PickBatch(bank, recent, 0, rng);
    ASSERT_EQ(batch.size(), server::kBatchSize);
    for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(bank.Questions()[batch[i]].id, recent[i]);

    const auto kept = server::Remember(recent, {recent[0], 999}, bank.Size());
    EXPECT_EQ(kept.size(), server::RecentWindow(bank.Size()));
    EXPECT_EQ(kept.back(), 999);
    EXPECT_EQ(kept[kept.size() - 2], recent[0]);
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Workers share one storage: many players logging in and fetching at once must each
// get their own account and their own unrepeated batches.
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
            std::set<int> seen;
            for (int batch = 0; batch < 2; ++batch) {
                server::Request get{"question/get.php",
                                    {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", token}, {"Order", "0"}, {"Ids", ""}}};
                const auto questions = nlohmann::json::parse(api_->Handle(get).body);
                if (questions.value("isError", true)) ++failures[p];
                for (const auto& q : questions["Questions"]) repeats[p] += !seen.insert(q["Id"].get<int>()).second;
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
