// Framing of the form fields and the endpoint error rules.
#include <gtest/gtest.h>

#include "modules/baas/ErrorRules.h"
#include "modules/baas/Parameters.h"

namespace Tovaro::BaaS {
namespace {

// A nullopt drops the field altogether, while an empty string is still sent as an empty field.
// That is why Token is missing from the expected form and Ids is in it.
TEST(Parameters, FormStartsWithMarkerAndLeavesOutOnlyAbsentValues) {
    Parameters p;
    p.Add("GameId", std::string("parvel_trip"))
        .Add("Token", std::nullopt)
        .Add("Ids", std::string())
        .Add("Order", 3)
        .Add("Mode", std::string("PersonalChallange"));
    const platform::FormFields expected = {
        {"a", "b"}, {"GameId", "parvel_trip"}, {"Ids", ""}, {"Order", "3"}, {"Mode", "PersonalChallange"}};
    EXPECT_EQ(p.ToForm(), expected);

    // Replacing keeps the field's place.
    p.Add("GameId", std::string("other"));
    // Index 1, because the marker pair holds index 0 in every form, even in one without fields.
    EXPECT_EQ(p.ToForm()[1], (std::pair<std::string, std::string>{"GameId", "other"}));
    EXPECT_EQ(Parameters().ToForm(), (platform::FormFields{{"a", "b"}}));
}

TEST(ErrorRules, FirstMatchingRuleWinsAndOnlyOnFailures) {
    // A nullopt parameter matches whatever parameter the reply names, so already_requested is
    // mapped for "Name" too.
    constexpr ErrorRule rules[] = {
        {"wrong", "DisplayName", Error::InvalidDisplayName},
        {"duplicate", "DisplayName", Error::DisplayNameNotAvailable},
        {"already_requested", std::nullopt, Error::AlreadyRequested},
    };
    // "before" stands for the error the reply already carries. Where no rule fits, it must come
    // through untouched: wrong/Token stays InvalidToken, since the "wrong" rule asks for
    // DisplayName. The last case has a fitting code, but isError is false, so nothing may change.
    struct Case {
        bool isError;
        const char* type;
        const char* parameter;
        Error before;
        Error after;
    };
    for (const Case c : {
             Case{true, "wrong", "DisplayName", Error::WrongDataPassed, Error::InvalidDisplayName},
             Case{true, "duplicate", "DisplayName", Error::Unkonw, Error::DisplayNameNotAvailable},
             Case{true, "duplicate", "Email", Error::Unkonw, Error::Unkonw},
             Case{true, "wrong", "Token", Error::InvalidToken, Error::InvalidToken},
             Case{true, "already_requested", "Name", Error::Unkonw, Error::AlreadyRequested},
             Case{false, "already_requested", "", Error::Unkonw, Error::Unkonw},
         }) {
        result r;
        r.isError = c.isError;
        r.ErrorType = c.type;
        r.ErrorParameter = c.parameter;
        r.Error = c.before;
        ApplyErrorRules(r, rules);
        EXPECT_EQ(r.Error, c.after) << c.type << "/" << c.parameter;
    }
}

}  // namespace
}  // namespace Tovaro::BaaS
