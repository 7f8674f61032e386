#pragma once
// The backend client against canned replies (FixtureServer), logged in with the token
// "tok", and the check of the form the last request sent.
#include <string>

#include "EngineLoop.h"
#include "FixtureServer.h"

namespace Tovaro::BaaS::testing {

class CannedBackend : public EngineLoop {
protected:
    FixtureServer fixture;

    void SetUp() override {
        EngineLoop::SetUp();
        ASSERT_TRUE(API::SetBaseURL(fixture.BaseUrl()));
        API::Session()->PlayerToken = "tok";
    }

    // The last request's path and its form, "GameId" and "Token" first.
    void ExpectSent(const std::string& path, const platform::FormFields& fields) {
        auto sent = fixture.Requests();
        ASSERT_FALSE(sent.empty());
        platform::FormFields all{{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", "tok"}};
        all.insert(all.end(), fields.begin(), fields.end());
        EXPECT_EQ(sent.back().path, "/api/" + path);
        EXPECT_EQ(sent.back().body, platform::HttpClient::EncodeForm(all)) << path;
    }
};

}  // namespace Tovaro::BaaS::testing
