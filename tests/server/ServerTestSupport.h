#pragma once
// Shared pieces of the backend tests: a temporary data folder, the small fixture bank,
// and an Api over a real SQLite file with a manual clock, called without sockets.
#include <gtest/gtest.h>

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
#include "server/store/SqliteStorage.h"
#include "support/TempDir.h"

namespace servertest {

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

using Fields = std::vector<std::pair<std::string, std::string>>;

// A form body: letters, digits and -_. as they are, every other byte as %XX.
inline std::string FormEncode(const Fields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* s : {&k, &v}) {
            for (unsigned char c : *s) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                    out.push_back(static_cast<char>(c));
                } else {
                    char buf[4];
                    std::snprintf(buf, sizeof buf, "%%%02X", c);
                    out += buf;
                }
            }
            if (s == &k) out += '=';
        }
    }
    return out;
}

// The backend behind the plain handler function, over a database in a fresh folder.
class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = server::SqliteStorage::Open(dir_.Path() / "qilaa.db");
        ASSERT_TRUE(opened) << opened.Error();
        storage_ = std::move(*opened);
        bank_ = LoadFixtureBank();
        api_ = std::make_unique<server::Api>(*storage_, bank_, server::ApiConfig{});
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
    std::unique_ptr<server::SqliteStorage> storage_;
    server::QuestionBank bank_;
    std::unique_ptr<server::Api> api_;
    std::int64_t now_ = 1'800'000'000;
};

}  // namespace servertest
