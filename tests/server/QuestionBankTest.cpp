/*
 * Checks how question banks are read, refused and replaced while in use. The first tests build
 * small JSON texts with Entry and compare the problems reported for them. The later ones write
 * files into temporary folders and start a server, or use a bank source directly, to see which
 * bank is served after a change. A bank with one bad entry is refused as a whole: at startup the
 * server does not run, and on a reload the bank already loaded stays.
 */
#include <fstream>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/api/Api.h"

namespace servertest {
namespace {

// Builds the JSON of one entry. Everything after the text is pasted in as raw JSON, so a test can
// pass three options, a correct of 4 or an empty category. The text is put between quotes without
// escaping, so it must not hold a quote or a backslash itself.
std::string Entry(int id, const std::string& text, const std::string& options = R"(["أ","ب","ج","د"])",
                  const std::string& correct = "1", const std::string& level = R"("E")",
                  const std::string& category = R"("علوم")") {
    return R"({"id":)" + std::to_string(id) + R"(,"question":")" + text + R"(","options":)" + options +
           R"(,"correct":)" + correct + R"(,"level":)" + level + R"(,"category":)" + category + "}";
}

// Joins the problem lines into one text for searching. An accepted bank gives a marker instead, so
// it cannot be mistaken for an empty list of problems.
std::string AllProblems(const std::variant<server::QuestionBank, server::BankProblems>& result) {
    const auto* problems = std::get_if<server::BankProblems>(&result);
    if (!problems) return "<accepted>";
    std::string all;
    for (const auto& line : problems->lines) all += line + "\n";
    return all;
}

TEST(QuestionBank, TheFixtureBankLoads) {
    const auto bank = LoadFixtureBank();
    EXPECT_EQ(bank.Size(), 36u);
    // Stops the test here if the id is unknown, since the next line reads through the pointer.
    ASSERT_NE(bank.Find(201), nullptr);
    EXPECT_EQ(bank.Find(201)->level, server::Level::Hard);
}

TEST(QuestionBank, NamesFileIdAndProblemOfEveryBadEntry) {
    // The expected text is searched for inside the report, so it may be just the start of a
    // message, as with the level.
    struct Case {
        std::string json;
        std::string expected;
    } cases[] = {
        {"[" + Entry(7, "س١", R"(["أ","ب","ج"])") + "]", "b.json: id 7: must have exactly 4 options"},
        {"[" + Entry(1, "س٢") + "]", "b.json: id 1: duplicate id (first used in a.json)"},
        {"[" + Entry(7, "س٣", R"(["أ","ب","ج","د"])", "4") + "]", "b.json: id 7: correct must be 0 to 3"},
        {"[" + Entry(7, "س٤", R"(["أ","ب","ج","د"])", "-1") + "]", "b.json: id 7: correct must be 0 to 3"},
        {"[" + Entry(7, "س٥", R"(["أ","ب","ج","د"])", "0", R"("X")") + "]", "b.json: id 7: level must be"},
        {"[" + Entry(7, "  ") + "]", "b.json: id 7: empty question text"},
        {"[" + Entry(7, "س٦", R"(["أ","","ج","د"])") + "]", "b.json: id 7: empty option text"},
        {"[" + Entry(7, "س٧", R"(["أ","أ","ج","د"])") + "]", "b.json: id 7: duplicate option"},
        {"[" + Entry(7, "س٨", R"(["أ","ب","ج","د"])", "0", R"("E")", R"("")") + "]", "b.json: id 7: empty category"},
        {"[" + Entry(7, "السؤال الأول") + "]", "b.json: id 7: duplicate question text (same as id 1)"},
        {R"([{"question":"بلا رقم"}])", "b.json: entry 1: has no integer id"},
        {R"({"id":1})", "b.json: must hold a JSON array"},
        {"[" + Entry(7, "س٩") + ",", "b.json: not valid JSON"},
    };
    // A correct file that comes before each bad one. The two duplicate cases need it: they repeat
    // its id 1 and its question text, and the report has to blame b.json and point back to this
    // entry.
    const std::pair<std::string, std::string> good{"a.json", "[" + Entry(1, "السؤال الأول") + "]"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string problems = AllProblems(server::QuestionBank::FromTexts({good, {"b.json", c.json}}));
        EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
    }
    // The good file passes alone, so the problems above come from b.json. Having no files at all
    // is refused too.
    EXPECT_EQ(AllProblems(server::QuestionBank::FromTexts({good})), "<accepted>");
    EXPECT_NE(AllProblems(server::QuestionBank::FromTexts({})).find("no questions"), std::string::npos);
}

TEST(QuestionBank, TheServerRefusesToStartOnABadBank) {
    TempDir bankDir, dataDir;
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the server reads it.
        std::ofstream(bankDir.Path() / "one.json") << "[" << Entry(3, "س", R"(["أ","ب"])") << "]";
    }
    server::ServerOptions options;
    options.dataDir = dataDir.Path();
    options.questionBank = bankDir.Path();
    server::Server s;
    EXPECT_FALSE(s.Start(options));
    EXPECT_NE(s.Error().find("one.json: id 3: must have exactly 4 options"), std::string::npos) << s.Error();
    EXPECT_FALSE(s.Running());
}


// The operator changes the bank of a running server: new requests get the new bank, a
// request under way keeps the snapshot it took, and a broken change is refused whole.
TEST(QuestionBankReload, AChangedBankIsServedWithoutARestartAndABrokenOneIsRefused) {
    server::Log::SetVerbose(false);
    TempDir dir;
    const auto folder = dir.Path() / "bank";
    // The test works on a copy, because it adds files to the folder and the fixture bank must stay
    // as it is.
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(FixtureBank()))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    server::ServerOptions options;
    options.dataDir = dir.Path() / "data";
    options.questionBank = folder;
    options.bankCheckEvery = std::chrono::milliseconds(0);
    options.threads = 1;
    server::Server srv;
    ASSERT_TRUE(srv.Start(options)) << srv.Error();
    // Requests go straight to the Api object, without a connection.
    server::Api& api = *srv.GetApi();
    // The fields are taken by value, so GameId can be put in front without touching the caller's
    // list.
    auto call = [&](const std::string& path, Fields fields) {
        fields.insert(fields.begin(), {"GameId", "parvel_trip"});
        return nlohmann::json::parse(api.Handle(server::Request{path, fields}).body);
    };
    const std::string token =
        call("player/login_with_custom_id.php", {{"CustomId", "reloading-device"}}).value("Token", "");
    ASSERT_FALSE(token.empty());
    auto fetch = [&](int id) {
        return call("question/get.php", {{"Token", token}, {"Ids", std::to_string(id)}});
    };
    // Id 9001 is unknown before the reload. The default of false makes a reply without isError
    // fail, and the checks for success use true for the same reason.
    ASSERT_TRUE(fetch(9001).value("isError", false));

    const auto held = api.Context().bank.Current();  // as a request under way holds it
    { std::ofstream(folder / "zz-new.json") << "[" << Entry(9001, "سؤال جديد") << "]"; }
    ASSERT_TRUE(srv.ReloadQuestionBank());
    const auto fetched = fetch(9001);
    ASSERT_FALSE(fetched.value("isError", true)) << fetched.dump();
    EXPECT_EQ(fetched["Questions"][0]["Question"], "سؤال جديد");
    // The snapshot taken before the reload still has its 36 questions and knows nothing of the new
    // one.
    EXPECT_EQ(held->Find(9001), nullptr);
    EXPECT_EQ(held->Size(), 36u);

    { std::ofstream(folder / "zz-broken.json") << "[" << Entry(9002, "س", R"(["أ"])") << "]"; }
    // The new file has an entry with one option. The reload fails as a whole, so 9001 is still
    // served from the last good bank and 9002 never appears.
    EXPECT_FALSE(srv.ReloadQuestionBank());
    EXPECT_FALSE(fetch(9001).value("isError", true));
    EXPECT_TRUE(fetch(9002).value("isError", false));
}

// What the server's watcher looks at every few seconds: a load only when a file changed.
TEST(QuestionBankReload, TheFolderIsLoadedAgainOnlyOnceAFileChanged) {
    TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(FixtureBank()))
        std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
    auto loaded = server::QuestionBank::Load(dir.Path());
    ASSERT_TRUE(std::holds_alternative<server::QuestionBank>(loaded));
    server::QuestionBankSource source(std::move(std::get<server::QuestionBank>(loaded)), dir.Path());
    std::optional<server::BankProblems> problems;
    // The folder is as it was when the bank was loaded, so there is nothing to do.
    EXPECT_FALSE(source.ReloadIfChanged(problems));
    { std::ofstream(dir.Path() / "zz-new.json") << "[" << Entry(9001, "سؤال جديد") << "]"; }
    ASSERT_TRUE(source.ReloadIfChanged(problems));
    EXPECT_FALSE(problems);
    EXPECT_NE(source.Current()->Find(9001), nullptr);
    // The change has been taken in, so asking again without another change loads nothing.
    EXPECT_FALSE(source.ReloadIfChanged(problems));
}

}  // namespace
}  // namespace servertest
