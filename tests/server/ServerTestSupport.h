#pragma once
// Shared pieces of the backend tests: a temporary data folder, the small fixture bank,
// and an Api over a real SQLite file with a manual clock, called without sockets.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "server/api/Api.h"
#include "server/model/QuestionBank.h"
#include "server/model/MemoryRoomStore.h"
#include "server/model/RedisActivityShare.h"
#include "server/model/RedisRoomStore.h"
#include "server/store/Postgres.h"
#include "server/store/StoreSet.h"
#include "support/FormEncode.h"
#include "support/TempDir.h"

namespace servertest {

using testsupport::Fields;
using testsupport::FormEncode;

using TempDir = testutil::TempDir;

// From the source folder CTest names; run by hand, from this file's place (which the
// compiler cache may have made relative to the build folder).
inline std::filesystem::path FixtureBank() {
    if (const char* root = std::getenv("QILAA_SOURCE_DIR"); root != nullptr && *root != '\0')
        return std::filesystem::path(root) / "tests" / "server" / "data" / "questions";
    return std::filesystem::path(__FILE__).parent_path() / "data" / "questions";
}

inline server::QuestionBank LoadFixtureBank() {
    auto loaded = server::QuestionBank::Load(FixtureBank());
    if (auto* problems = std::get_if<server::BankProblems>(&loaded)) {
        ADD_FAILURE() << "fixture bank refused: " << problems->lines.front();
        return {};
    }
    return std::move(std::get<server::QuestionBank>(loaded));
}

// A name no other test of this run has chosen (tests run in parallel processes).
inline std::string UniqueName(const std::string& stem) {
    std::random_device random;
    std::uniform_int_distribution<std::uint64_t> any;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(any(random)));
    return stem + hex;
}

// Where a test keeps its data: SQLite in its folder, or, when the run has a throw-away
// PostgreSQL beside it (scripts/with-services sets QILAA_TEST_POSTGRES), a schema of its
// own in that database.
inline server::StoreLocation TestStoreLocation(const TempDir& dir) {
    server::StoreLocation where{dir.Path(), "", 2, nullptr};
    const char* postgres = std::getenv("QILAA_TEST_POSTGRES");
    if (postgres == nullptr || *postgres == '\0') return where;
    const std::string schema = UniqueName("t");
    std::string error;
    auto admin = server::PgConnection::Connect(postgres, error);
    if (!admin) {
        ADD_FAILURE() << "the test PostgreSQL cannot be reached: " << error;
        return where;
    }
    const std::string create = "CREATE SCHEMA " + schema;  // a name made above, not input
    if (auto made = admin->Run(create.c_str()); !made.Ok()) ADD_FAILURE() << made.Error();
    where.databaseUrl = std::string(postgres) + "?options=-csearch_path%3D" + schema;
    return where;
}

// The rooms a test plays in: this process's memory, or, when the run has a throw-away
// Redis beside it (QILAA_TEST_REDIS), keys of the test's own in that Redis.
inline std::shared_ptr<server::RoomStore> TestRooms(server::RoomOptions options) {
    const char* redis = std::getenv("QILAA_TEST_REDIS");
    if (redis == nullptr || *redis == '\0') return std::make_shared<server::MemoryRoomStore>(std::move(options));
    std::string error;
    auto store = server::RedisRoomStore::Open(redis, std::move(options), 2, error, UniqueName("test:") + ":");
    if (!store) ADD_FAILURE() << error;
    return store;
}

// Who was online, shared through keys of the test's own in the throw-away Redis when the
// run has one; none (this process's memory) otherwise.
inline std::shared_ptr<server::ActivityShare> TestActivity() {
    const char* redis = std::getenv("QILAA_TEST_REDIS");
    if (redis == nullptr || *redis == '\0') return nullptr;
    std::string error;
    auto share = server::RedisActivityShare::Open(redis, error, UniqueName("test:") + ":activity");
    if (!share) ADD_FAILURE() << error;
    return share;
}

// The first column of the first row a fixed query finds in the test's database (SQLite
// or PostgreSQL), its one parameter written $1; "<none>" for no row or NULL.
inline std::string StoredText(const server::StoreLocation& where, const std::string& sql, const std::string& param = "") {
    if (!where.databaseUrl.empty()) {
        std::string error;
        auto c = server::PgConnection::Connect(where.databaseUrl, error);
        if (!c) return ADD_FAILURE() << error, "<none>";
        auto r = param.empty() ? c->Exec(sql) : c->Exec(sql, {std::string_view(param)});
        if (!r.Ok()) ADD_FAILURE() << r.Error();
        return r.Ok() && r.Rows() > 0 && !r.IsNull(0, 0) ? r.Text(0, 0) : "<none>";
    }
    sqlite3* db = nullptr;
    sqlite3_open((where.dataDir / "qilaa.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (!param.empty()) sqlite3_bind_text(stmt, 1, param.c_str(), -1, SQLITE_TRANSIENT);
    std::string out = "<none>";
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// The backend behind the plain handler function, with every store over a fresh database
// (TestStoreLocation) and the rooms of TestRooms.
class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        location_ = TestStoreLocation(dir_);
        auto opened = server::OpenStores(location_);
        ASSERT_TRUE(opened) << opened.Error();
        storage_ = std::move(opened->storage);
        bank_ = LoadFixtureBank();
        server::ApiConfig config;
        config.playerState = std::move(opened->playerState);
        config.social = std::move(opened->social);
        config.questionReports = std::move(opened->questionReports);
        config.sharedRooms = TestRooms(config.rooms);
        config.sharedActivity = TestActivity();
        api_ = std::make_unique<server::Api>(*storage_, bank_, std::move(config));
        api_->Context().now = [this] { return now_; };
    }

    // Posts the fields (after "a"="b", as the client frames every call) and reads the reply.
    nlohmann::json Call(const std::string& path, Fields fields, int expectedStatus = 200) {
        server::Request request;
        request.path = path;
        request.fields.emplace_back("a", "b");
        for (auto& f : fields) request.fields.push_back(std::move(f));
        const server::Reply reply = api_->Handle(request);
        EXPECT_EQ(reply.status, expectedStatus) << path << ": " << reply.body;
        auto json = nlohmann::json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(json.is_object()) << reply.body;
        return json;
    }

    nlohmann::json Login(const std::string& customId) {
        return Call("player/login_with_custom_id.php",
                    {{"GameId", "parvel_trip"}, {"CustomId", customId}, {"Group", "2"}, {"l", "en"}, {"os", "android"}});
    }
    std::string TokenOf(const std::string& customId) { return Login(customId)["Token"].get<std::string>(); }

    static void ExpectError(const nlohmann::json& reply, const std::string& type, const std::string& parameter) {
        EXPECT_EQ(reply.value("isError", false), true) << reply.dump();
        EXPECT_EQ(reply.value("ErrorType", ""), type) << reply.dump();
        EXPECT_EQ(reply.value("ErrorParameter", ""), parameter) << reply.dump();
    }
    static void ExpectOk(const nlohmann::json& reply) { EXPECT_EQ(reply.value("isError", true), false) << reply.dump(); }

    TempDir dir_;
    server::StoreLocation location_;
    std::unique_ptr<server::Storage> storage_;
    server::QuestionBank bank_;
    std::unique_ptr<server::Api> api_;
    std::int64_t now_ = 1'800'000'000;
};

}  // namespace servertest
