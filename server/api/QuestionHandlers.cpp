// Quiz questions: an ordinary batch chosen for the player, or exactly the questions an
// online match agreed on; and a player's report of a question they think wrong.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <random>

#include "server/api/Auth.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"
#include "server/crypto/SecureRandom.h"
#include "server/model/QuestionPicker.h"

namespace server {
namespace {

constexpr std::size_t kMaxIds = 50;

std::mt19937_64& ThreadRng() {
    thread_local std::mt19937_64 rng = [] {
        std::uint64_t seed = 0;
        if (!FillRandom(&seed, sizeof seed)) seed = std::random_device{}();
        return std::mt19937_64(seed);
    }();
    return rng;
}

std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The reply is put together from each question's JSON, written once when the bank was
// loaded: this is the endpoint every match hits repeatedly.
Reply QuestionsReply(const std::vector<const Question*>& questions) {
    std::string body = R"({"isError":false,"Questions":[)";
    body.reserve(body.size() + questions.size() * 400);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        if (i) body.push_back(',');
        body += questions[i]->json;
    }
    body += "]}";
    return Reply{200, std::move(body)};
}

Reply GetQuestions(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // Held to the end: the chosen questions live in this snapshot of the bank.
    const auto snapshot = context.bank.Current();
    const QuestionBank& bank = *snapshot;

    int order = 0;
    if (const auto text = request.FieldOr("Order"); !text.empty()) {
        auto parsed = ParseInt(text);
        if (!parsed || *parsed < 0) return Wrong("Order", "Order must be a whole number from 0");
        order = *parsed;
    }

    std::vector<const Question*> chosen;
    if (const auto ids = request.FieldOr("Ids"); !ids.empty()) {
        std::string_view rest = ids;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const auto piece = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            auto id = ParseInt(piece);
            if (!id) return Wrong("Ids", "Ids must be question ids separated by commas");
            const Question* q = bank.Find(*id);
            if (!q) return Wrong("Ids", "there is no question " + std::to_string(*id));
            if (chosen.size() == kMaxIds) return Wrong("Ids", "at most 50 questions per request");
            chosen.push_back(q);
        }
    } else {
        // Mode and ChallengeType do not narrow the choice: every mode plays the same bank.
        auto updated = context.storage.UpdateRecentQuestions(auth.session->accountId, [&](ServedQuestions& served) {
            served.Follow(snapshot);
            for (std::size_t index : PickBatch(bank, served, order, ThreadRng())) chosen.push_back(&bank.Questions()[index]);
        });
        if (!updated) return StorageFailure();
        return QuestionsReply(chosen);
    }

    // Questions fetched by id were played too: ordinary batches treat them as seen.
    std::vector<int> fetched;
    fetched.reserve(chosen.size());
    for (const Question* q : chosen) fetched.push_back(q->id);
    auto updated = context.storage.UpdateRecentQuestions(auth.session->accountId, [&](ServedQuestions& served) {
        served.Follow(snapshot);
        Remember(bank, served, fetched);
    });
    if (!updated) return StorageFailure();
    return QuestionsReply(chosen);
}

Reply ReportQuestion(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;

    const auto idText = request.FieldOr("QuestionId");
    if (idText.empty()) return Missing("QuestionId");
    const auto id = ParseInt(idText);
    if (!id || !context.bank.Current()->Find(*id)) return Wrong("QuestionId", "there is no such question");
    const auto reason = request.FieldOr("Reason");
    if (reason.empty()) return Missing("Reason");
    if (std::find(std::begin(kReportReasons), std::end(kReportReasons), reason) == std::end(kReportReasons))
        return Wrong("Reason", "Reason must be wrong_answer, unclear, offensive or other");

    if (!context.config.questionReports) return StorageFailure();
    auto stored = context.config.questionReports->Report(
        QuestionReport{auth.session->accountId, *id, std::string(reason), context.now()});
    if (!stored) return StorageFailure();
    return Success();
}

}  // namespace

void RegisterQuestionEndpoints(Router& router) {
    router.Add("question/get.php", GetQuestions);
    router.Add("question/report.php", ReportQuestion);
}

}  // namespace server
