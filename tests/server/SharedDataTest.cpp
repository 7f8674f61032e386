// Two server processes of one game (each its own --data) that share --shared-data: the
// operator's catalogue and the sandbox's accounts are the same on both.
#include <fstream>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/sandbox/SandboxNetwork.h"

namespace servertest {
namespace {

nlohmann::json Handle(server::Server& s, const std::string& path, const Fields& fields) {
    server::Request request;
    request.path = path;
    request.fields.emplace_back("a", "b");
    request.fields.emplace_back("GameId", "parvel_trip");
    for (const auto& f : fields) request.fields.push_back(f);
    return nlohmann::json::parse(s.GetApi()->Handle(request).body, nullptr, false);
}

TEST(SharedDataTest, ProcessesReadOneCatalogueAndOneSandbox) {
    server::Log::SetVerbose(false);
    TempDir shared, dataA, dataB;
    std::ofstream(shared.Path() / "catalogue.json")
        << R"({"vorna": {"odds_tables": {"chest": [{"Type": "currency", "Name": "gold", "Weight": 1}]}}})";
    server::Server servers[2];
    const std::filesystem::path data[2] = {dataA.Path(), dataB.Path()};
    for (int i = 0; i < 2; ++i) {
        server::ServerOptions options;
        options.dataDir = data[i];
        options.sharedDir = shared.Path();
        options.questionBank = FixtureBank();
        options.threads = 1;
        options.sandbox = true;
        ASSERT_TRUE(servers[i].Start(options)) << servers[i].Error();
    }
    for (auto& s : servers) {
        const auto login = Handle(s, "player/login_with_custom_id.php", {{"CustomId", "d1"}});
        const auto table = Handle(s, "odds_table/items.php",
                                  {{"Token", login.value("Token", "")}, {"TableName", "chest"}, {"Catalog", "vorna"}});
        EXPECT_FALSE(table.value("isError", true)) << table.dump();
    }
    // A sandbox account made through one process signs in through the other.
    auto made = servers[0].GetSandbox()->Store().CreateAccount("سارة", 100);
    ASSERT_TRUE(made) << made.Error();
    auto found = servers[1].GetSandbox()->Store().FindAccount(made->id);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->name, "سارة");
    // Each process keeps its own database in its own folder all the same.
    EXPECT_TRUE(std::filesystem::exists(data[0] / "qilaa.db") && std::filesystem::exists(data[1] / "qilaa.db"));
    EXPECT_FALSE(std::filesystem::exists(data[0] / "sandbox.db"));
}

}  // namespace
}  // namespace servertest
