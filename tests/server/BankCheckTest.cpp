/*
 * Tests the editorial check of question banks at three levels: the Arabic normalising and
 * word-overlap functions, the check on a loaded bank, and the command that reads a bank from disk.
 * The in-memory cases build items with Category, spoil a few, turn them into JSON text with Json
 * and load that through QuestionBank::FromTexts in Check, so the fixtures also pass the real
 * loader. Problems joins the findings for substring searches. The command tests go through
 * RunCheck instead, which captures the exit code and both output streams.
 */
#include <fstream>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/Server.h"
#include "server/cli/CheckBankCommand.h"
#include "server/model/ArabicText.h"
#include "server/model/BankCheck.h"

namespace servertest {
namespace {

// One question before it becomes JSON; correct is a zero-based index into options.
struct Item {
    int id;
    std::string question;
    std::vector<std::string> options;
    int correct;
    std::string category = "علوم";
};

// A clean category of `count` questions, the right option going round the four places.
std::vector<Item> Category(const std::string& name, int firstId, int count) {
    // Subjects repeat after eight items, so it is the number n that keeps texts apart: id 1 and id
    // 9 both ask about الماء. The options carry n too, which makes each right answer differ from
    // the others; alike questions with the same answer are what the check reports.
    static const char* kSubjects[] = {"الماء", "الشمس", "القمر", "الحديد", "الملح", "الضوء", "الصوت", "النحاس"};
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(firstId + i);
        items.push_back({firstId + i, "كم عدد " + std::string(kSubjects[i % 8]) + " في التجربة " + n + "؟",
                         {"أ" + n, "ب" + n, "ج" + n, "د" + n}, i % 4, name});
    }
    return items;
}

std::string Json(const std::vector<Item>& items) {
    // Starting from an array makes an empty item list dump as [] rather than null.
    nlohmann::json doc = nlohmann::json::array();
    // The level letter follows the id: id % 3 of 0, 1, 2 gives E, M, H, so twelve consecutive ids
    // hold four of each. It is wrapped in a std::string because the JSON library would store a
    // bare char as a number.
    for (const auto& i : items)
        doc.push_back({{"id", i.id}, {"question", i.question}, {"options", i.options}, {"correct", i.correct},
                       {"level", std::string(1, "EMH"[i.id % 3])},
                       {"category", i.category}});
    return doc.dump();
}

// The default minimum of 8 lets the twelve-question fixtures through and still rejects one cut
// down to seven.
server::BankCheckReport Check(const std::vector<Item>& items, std::size_t minimum = 8) {
    auto loaded = server::QuestionBank::FromTexts({{"bank.json", Json(items)}});
    // bank points into loaded, so loaded must live until the check has run. If loading failed the
    // pointer is null: the expectation records the failure and an empty report is returned, which
    // on its own would look like a bank without problems.
    const auto* bank = std::get_if<server::QuestionBank>(&loaded);
    EXPECT_NE(bank, nullptr) << "the fixture itself must load";
    server::BankCheckOptions options;
    options.categoryMinimum = minimum;
    return bank ? server::CheckBankContent(*bank, options) : server::BankCheckReport{};
}

std::string Problems(const server::BankCheckReport& report) {
    std::string all;
    for (const auto& p : report.problems) all += p + "\n";
    return all;
}

// The pairs cover vowel marks, hamza and alef forms, final yeh and teh marbuta, tatweel, repeated
// spaces, punctuation and Eastern digits.
TEST(ArabicText, NormalisesWhatTypingVaries) {
    struct Case {
        const char* a;
        const char* b;
    } same[] = {
        {"مَا عَاصِمَةُ المغربِ؟", "ما عاصمة المغرب"},
        {"إلى أين؟ آخر مرة", "الي اين اخر مره"},
        {"مسؤول  عن   الـــقرية،", "مسوول عن القريه"},
        {"شاطئ «البحر»!", "شاطي البحر"},
        {"سنة ١٩٥٢", "سنه 1952"},
    };
    for (const auto& c : same) EXPECT_EQ(server::NormaliseArabic(c.a), server::NormaliseArabic(c.b)) << c.a;
    // Pins one exact result, since the equalities above would also hold for a function that
    // returned nothing but empty text.
    EXPECT_EQ(server::NormaliseArabic("  ما  عاصمة؟ "), "ما عاصمه");
    // Plus signs carry meaning, so normalising must not strip them as punctuation.
    EXPECT_NE(server::NormaliseArabic("من مطور لغة C؟"), server::NormaliseArabic("من مطور لغة C++؟"));
    // These inputs are already in normalised spelling. Extra words such as دوله or هي must not
    // lower the share, and المغرب has to match المغربيه. The 2/3 fits معني and كلمه being shared
    // out of three words, with ما left out.
    struct Overlap {
        const char* a;
        const char* b;
        double share;
    } overlaps[] = {
        {"ما عاصمه مصر", "ما عاصمه مصر", 1.0},
        {"ما عاصمه دوله مصر", "ما هي عاصمه مصر", 1.0},
        {"ما عاصمه المغرب", "ما هي عاصمه المملكه المغربيه", 1.0},
        {"ما معني كلمه الهزبر", "ما معني كلمه الليث", 2.0 / 3},
        {"ما عاصمه مصر", "من كتب روايه الايام", 0.0},
    };
    for (const auto& o : overlaps) EXPECT_DOUBLE_EQ(server::WordOverlap(o.a, o.b), o.share) << o.a << " / " << o.b;
}

TEST(BankCheck, ACleanBankPassesWithItsSummary) {
    auto items = Category("علوم", 1, 12);
    // Ids from 100 keep both the ids and the numbers in the texts distinct from the first
    // category's 1 to 12.
    for (const auto& i : Category("تاريخ", 100, 12)) items.push_back(i);
    const auto report = Check(items);
    EXPECT_TRUE(report.problems.empty()) << Problems(report);
    ASSERT_EQ(report.categories.size(), 2u);
    // علوم comes first although تاريخ sorts before it alphabetically.
    EXPECT_EQ(report.categories[0].name, "علوم");
    EXPECT_EQ(report.categories[0].count, 12u);
    // Twelve questions over four places put the right option at each index three times.
    EXPECT_EQ(report.categories[0].positions, (std::array<std::size_t, 4>{3, 3, 3, 3}));
    EXPECT_EQ(report.categories[0].levels[0] + report.categories[0].levels[1] + report.categories[0].levels[2], 12u);
}

// Each case breaks one thing in a good category and looks for the resulting message as a
// substring, so further problems caused by the same change do not fail it.
TEST(BankCheck, FlagsEachKindOfEditorialFault) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Item>&)> spoil;
        const char* expected;
    } cases[] = {
        {"same text once normalised",
         [](auto& items) { items[1].question = "كَمْ عددُ الماءِ في التجربةِ 1؟"; },
         "id 2: same question as id 1 once normalised"},
        {"very alike with the same answer",
         [](auto& items) {
             items[1].question = "ما هو عدد الماء في التجربة 1 الأولى؟";
             // The right answer must equal id 1's, أ1, but it sits at index 1 here and at index 0
             // there, so the answers have to be compared by text and not by position.
             items[1].options = {"ب1", "أ1", "ج", "د"};
             items[1].correct = 1;
         },
         "id 2: nearly the same question as id 1"},
        {"the answer repeated as a distractor",
         [](auto& items) { items[0].options = {"أحمد", "محمد", "أَحمد", "علي"}; },
         "id 1: the right answer \"أَحمد\" is repeated as another option"},
        {"right option skewed",
         [](auto& items) {
             // All twelve right options land on index 2, hence the 100.0% in the message.
             for (auto& i : items) i.correct = 2;
         },
         "category علوم: right option at index 2 in 100.0% of its questions"},
        {"category below its minimum", [](auto& items) { items.resize(7); },
         "category علوم: 7 questions, fewer than the minimum 8"},
        {"eastern digits", [](auto& items) { items[0].question = "كم عدد الماء في ٣ تجارب؟"; },
         "id 1: question uses Eastern digits"},
        {"no question mark", [](auto& items) { items[0].question = "عدد الماء في التجربة"; },
         "id 1: question must end with ؟"},
        {"option too long",
         [](auto& items) { items[0].options[0] = "جواب طويل جداً لا يتسع له زر الخيار في الهاتف"; },
         "id 1: option longer than 30 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case so that one fault does not leak into the next.
        auto items = Category("علوم", 1, 12);
        c.spoil(items);
        const auto all = Problems(Check(items));
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
    // The same answer to a different question is no duplicate.
    auto items = Category("علوم", 1, 12);
    items[5].question = "أي عنصر يصدأ في الهواء الرطب؟";
    // The right answer أ1 is again the one of id 1, this time under an unrelated question.
    items[5].options = {"أ1", "ب", "ج", "د"};
    // Moving id 6 from index 1 to 0 and id 5 from 0 to 1 leaves index 0 right for ids 1, 6 and 9
    // and index 1 for ids 2, 5 and 10, three each, so no skew is reported.
    items[5].correct = 0;
    items[4].correct = 1;  // keeps the positions even
    EXPECT_TRUE(Check(items).problems.empty()) << Problems(Check(items));
}

struct CheckRun {
    int code;
    std::string out, err;
};

// No category minimum is passed, so the command's own value of 80 applies here, not the 8 used by
// Check.
CheckRun RunCheck(const std::filesystem::path& bank, const std::filesystem::path& data = {}) {
    std::ostringstream out, err;
    const int code = server::RunCheckBank(bank, server::StoreLocation{data, "", 1, nullptr}, out, err);
    return {code, out.str(), err.str()};
}

TEST(BankCheck, TheCommandPassesTheShippedBankAndFailsSmallOrSpoiltOnes) {
    // The whole shipped bank: every category, every file.
    const auto shipped = RunCheck(server::DefaultQuestionBank());
    // This depends on the real question files: an edit to them that breaks an editorial rule fails
    // the test.
    EXPECT_EQ(shipped.code, 0) << shipped.err;
    EXPECT_NE(shipped.out.find("جغرافيا"), std::string::npos) << shipped.out;
    EXPECT_NE(shipped.out.find("الأمثال والشعر"), std::string::npos) << shipped.out;

    // Every category of a fixture bank is below the shipped minimum of 80.
    const auto fixture = RunCheck(FixtureBank());
    EXPECT_EQ(fixture.code, 1);
    EXPECT_NE(fixture.err.find("category رياضيات: 36 questions, fewer than the minimum 80"), std::string::npos)
        << fixture.err;
    // The summary is still written to out when the check fails, while the problems go to err. 12
    // of 36 is shown as 33%.
    EXPECT_NE(fixture.out.find("36 questions in 1 categories (12 easy 33%, 12 medium 33%, 12 hard 33%)"),
              std::string::npos)
        << fixture.out;

    TempDir folder;
    // 84 questions clear the minimum of 80 and divide evenly, 21 per option place and 28 per
    // level, which leaves the duplicate below as the intended fault.
    auto items = Category("علوم", 1, 84);
    items[40].question = "كَمْ عَدَدُ الحديد في التجربة 4؟";  // id 4 without its vowel marks
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(folder.Path() / "science.json") << Json(items);
    const auto spoilt = RunCheck(folder.Path());
    EXPECT_EQ(spoilt.code, 1);
    EXPECT_NE(spoilt.err.find("id 41: same question as id 4 once normalised"), std::string::npos) << spoilt.err;
    EXPECT_NE(spoilt.out.find("84 questions in 1 categories"), std::string::npos) << spoilt.out;
}

}  // namespace
}  // namespace servertest
