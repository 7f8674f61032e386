/*
 * Runs the player endpoints through the fixture's Call and checks the JSON replies, and for stored
 * values the database rows behind them. A test usually logs a device in, takes the token from the
 * reply and passes it to the later calls, so the login has to come first. Time is the fixture's
 * now_, which a test moves forward to see last-login times change or tokens run out. Errors are
 * checked as a pair: the kind of refusal and the parameter it names.
 */
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "SocialFixture.h"
#include "server/crypto/Digest.h"

namespace servertest {
namespace {

class PlayerEndpointsTest : public SocialApiFixture {
protected:
    // Returns the reply unchecked, so the same helper serves tests that expect success and tests
    // that compare single fields.
    nlohmann::json Info(const std::string& token) {
        return Call("player/get_info.php", {{"GameId", "parvel_trip"}, {"Token", token}});
    }
    // The name goes out exactly as given, untrimmed, because trimming and refusing are what the
    // tests look at.
    nlohmann::json Rename(const std::string& token, const std::string& name) {
        return Call("player/update_display_name.php", {{"GameId", "parvel_trip"}, {"Token", token}, {"DisplayName", name}});
    }
    // One column of the accounts table, read straight from the database.
    std::string AccountColumn(const std::string& column, const std::string& id) {
        // The id is compared as text, which both databases accept for a number column.
        return StoredText(location_, "SELECT " + column + " FROM accounts WHERE CAST(id AS TEXT) = $1", id);
    }
};

// An account is found again by its CustomId, while each login hands out a new token. LastLoginTime
// tells the previous login, not the one being answered.
TEST_F(PlayerEndpointsTest, DeviceLoginCreatesOnceThenFindsTheAccountWithAFreshToken) {
    const auto first = Login("device-1");
    ExpectOk(first);
    EXPECT_TRUE(first["NewlyCreated"].get<bool>());
    const std::string id = first["PlayerID"];
    // A device account is its own base; only a social account points to another one.
    EXPECT_EQ(first["BaseId"], id);
    EXPECT_EQ(first["DisplayName"], "لاعب " + id);
    EXPECT_EQ(first["Token"].get<std::string>().size(), 32u);
    EXPECT_TRUE(first["Notes"].is_array());
    // With no login before it, the first login reports its own time.
    EXPECT_EQ(first["LastLoginTime"], "2027-01-15T08:00:00Z");

    // One hour on, so a reply that gave the current login's time would read 09:00:00Z and fail
    // below.
    now_ += 3600;
    const auto second = Login("device-1");
    EXPECT_FALSE(second["NewlyCreated"].get<bool>());
    EXPECT_EQ(second["PlayerID"], id);
    EXPECT_EQ(second["LastLoginTime"], "2027-01-15T08:00:00Z");  // the login before this one
    EXPECT_NE(second["Token"], first["Token"]);
    // An earlier session stays valid: two game processes may share a device.
    ExpectOk(Info(first["Token"]));
    ExpectOk(Info(second["Token"]));

    EXPECT_NE(Login("device-2")["PlayerID"], id);
}

TEST_F(PlayerEndpointsTest, DeviceLoginRefusesBadFields) {
    // One bad request, with the error kind and the parameter that the reply must name.
    struct Case {
        Fields fields;
        std::string type, parameter;
    } cases[] = {
        {{{"CustomId", "d"}}, "missing", "GameId"},
        {{{"GameId", "other_game"}, {"CustomId", "d"}}, "wrong", "GameId"},
        {{{"GameId", "parvel_trip"}}, "missing", "CustomId"},
        {{{"GameId", "parvel_trip"}, {"CustomId", ""}}, "missing", "CustomId"},
        {{{"GameId", "parvel_trip"}, {"CustomId", "a\nb"}}, "wrong", "CustomId"},
        {{{"GameId", "parvel_trip"}, {"CustomId", std::string(300, 'x')}}, "wrong", "CustomId"},
    };
    // An empty CustomId counts as missing, just like an absent one. A line break or 300 characters
    // is a value that was given but is wrong.
    for (auto& c : cases) {
        SCOPED_TRACE(c.type + "/" + c.parameter);
        ExpectError(Call("player/login_with_custom_id.php", c.fields), c.type, c.parameter);
    }
}

// The token is checked before the endpoint's own parameters: the first loop leaves out
// DisplayName, FirebaseToken and the rest, and the error must still name Token.
TEST_F(PlayerEndpointsTest, EveryTokenEndpointRefusesAMissingUnknownOrExpiredToken) {
    const std::string token = TokenOf("device-1");
    const std::string paths[] = {"player/login_with_facebook.php", "player/logout_from_facebook.php",
                                 "player/link_firebase_token.php",  "player/get_info.php",
                                 "player/update_display_name.php",  "player/deep_info.php",
                                 "question/get.php"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        ExpectError(Call(path, {{"GameId", "parvel_trip"}}), "missing", "Token");
        // This token has the right form, 32 hex digits, but was never handed out.
        ExpectError(Call(path, {{"GameId", "parvel_trip"}, {"Token", "0123456789abcdef0123456789abcdef"}}),
                    "wrong", "Token");
    }
    // The token still works here, so the refusals below can only come from the clock.
    ExpectOk(Info(token));
    // 31 days in seconds, 2,678,400. A token last used just before the jump must have run out by
    // then.
    now_ += 31LL * 24 * 3600;
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // The extra fields give the endpoints their other parameters, so that a refusal naming
        // Token is not mixed up with a missing one. Endpoints that do not use a field must not
        // mind it.
        ExpectError(Call(path, {{"GameId", "parvel_trip"}, {"Token", token}, {"ProfileId", "p"}, {"DisplayName", "n1"},
                                {"FirebaseToken", "f"}}),
                    "wrong", "Token");
    }
}

TEST_F(PlayerEndpointsTest, TokensAreKeptOnlyAsDigests) {
    const std::string token = TokenOf("device-1");
    // The query needs no WHERE, since the single login above left a single row.
    EXPECT_EQ(StoredText(location_, "SELECT hash FROM tokens"), server::ToHex(server::Sha256(token)));

    // The write-ahead log is searched as well, because SQLite may keep recent writes there before
    // they reach the main file.
    for (const char* file : {"qilaa.db", "qilaa.db-wal"}) {
        std::ifstream in(dir_.Path() / file, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(token), std::string::npos) << file;
    }
}

TEST_F(PlayerEndpointsTest, DisplayNameIsCheckedTrimmedAndUnique) {
    const std::string a = TokenOf("device-a");
    const std::string b = TokenOf("device-b");

    const auto renamed = Rename(a, "  علي Ali  ");
    ExpectOk(renamed);
    EXPECT_EQ(renamed["DisplayName"], "علي Ali");
    EXPECT_EQ(Info(a)["DisplayName"], "علي Ali");
    ExpectOk(Rename(a, "علي Ali"));  // keeping one's own name is no clash

    // Only the capitals differ from the name a holds, which is enough to clash.
    ExpectError(Rename(b, "علي ALI"), "duplicate", "DisplayName");
    // The refused rename left b's default name in place. rfind with position 0 matches only at the
    // start, so this is a prefix test.
    EXPECT_EQ(Info(b)["DisplayName"].get<std::string>().rfind("لاعب ", 0), 0u);

    // Too short, blank once trimmed, too long at 33 characters, or holding a control character.
    // The literal with \x01 is split because the hex escape would otherwise take in the letters c
    // and d.
    const std::string refused[] = {"", "x", "   ", std::string(33, 'n'), "ab\x01" "cd", "tab\there", "ab\x7f"};
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        ExpectError(Rename(b, name), "wrong", "DisplayName");
    }
    // An absent DisplayName is missing, but an empty one, as in the list above, is wrong. CustomId
    // differs: there both are missing.
    ExpectError(Call("player/update_display_name.php", {{"GameId", "parvel_trip"}, {"Token", b}}), "missing",
                "DisplayName");
    // A default name cannot be taken over by another player either.
    const std::string c = TokenOf("device-c");
    ExpectError(Rename(b, Info(c)["DisplayName"]), "duplicate", "DisplayName");
}

// The order of renames matters. After the first three, a holds the Arabic name and b holds
// Champion, and the refusals below rely on that.
TEST_F(PlayerEndpointsTest, NamesThatReadAlikeAreOneName) {
    const std::string a = TokenOf("device-a");
    const std::string b = TokenOf("device-b");
    ExpectOk(Rename(a, "Champion"));
    ExpectOk(Rename(a, "سارة"));
    ExpectOk(Rename(b, "Champion"));  // a's earlier name is free again

    // Invisible and direction-control characters are refused outright.
    const std::string hidden[] = {
        "Champion\u200B",        // zero-width space
        "Cham\u200Dpion",        // zero-width joiner
        "\u202Enoipmahc",        // right-to-left override
        "Champion\u2066x\u2069",  // isolate
        "\u200FChampion",        // right-to-left mark
        "سا\u061Cرة",            // Arabic letter mark
        "Cham\u00ADpion",        // soft hyphen
        "Champion\uFEFF",        // byte order mark
        "Champion\u2028x",       // line separator
    };
    // Several of these are b's name plus a hidden character. The answer is still wrong and not
    // duplicate, so the character check comes before the search for a clash.
    for (const auto& name : hidden) {
        SCOPED_TRACE(name);
        ExpectError(Rename(a, name), "wrong", "DisplayName");
    }
    // Look-alikes of a taken name are taken.
    const std::string alike[] = {
        "Ch\u0430mpion",           // Cyrillic a
        "CHAMPI0N",                 // zero for O, capitals
        "\u00A0Champion\u3000",   // no-break and ideographic spaces around it are trimmed
        "\uFF23\uFF48ampion",     // full-width letters
        "Charnpion",                // rn for m
        "Champ\u0131on",           // dotless i
    };
    // Here a asks for variants of the name b holds. Asked by b they could pass as b's own name.
    for (const auto& name : alike) {
        SCOPED_TRACE(name);
        ExpectError(Rename(a, name), "duplicate", "DisplayName");
    }
    ExpectError(Rename(b, "\uFEB2\uFE8E\uFEAE\uFE93"), "duplicate", "DisplayName");  // presentation forms of سارة
    // One more letter makes a different name. The rename also releases Champion, which a takes on
    // the next line.
    ExpectOk(Rename(b, "Champions"));
    ExpectOk(Rename(a, "Champion"));
    // The no-break space in front and the space at the end are trimmed, while the two in the
    // middle are stored as typed.
    const auto spaced = Rename(b, "\u00A0Top\u00A0 Player ");
    ExpectOk(spaced);
    EXPECT_EQ(spaced["DisplayName"], "Top\u00A0 Player");
    // For comparison the no-break space and space between the words count as one plain space, so
    // this is b's name.
    ExpectError(Rename(a, "Top Player"), "duplicate", "DisplayName");
}

// Each text closes a quote and adds a statement, so it would change the tables if it were pasted
// into the SQL. It must come back unchanged instead.
TEST_F(PlayerEndpointsTest, SqlLookingInputIsStoredAsPlainText) {
    const std::string token = TokenOf("device-1'); DELETE FROM accounts;--");
    const std::string name = "x'); DROP TABLE accounts;--";
    EXPECT_EQ(Rename(token, name)["DisplayName"], name);
    EXPECT_EQ(Info(token)["DisplayName"], name);
    // The same odd CustomId has to find its account again, so the lookup must treat it as plain
    // text just as the insert did.
    const auto again = Login("device-1'); DELETE FROM accounts;--");
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["DisplayName"], name);
    // A new account can still be created, so the table is there and takes rows.
    ExpectOk(Login("someone-else"));

    // The other stored texts: push token, deep info and the social profile's name.
    const std::string id = again["PlayerID"];
    // If this ran as SQL, every display name would become x, and the last check of this test would
    // see it.
    const std::string quote = "'; UPDATE accounts SET display_name = 'x' WHERE 1=1;--";
    ExpectOk(Call("player/link_firebase_token.php", {{"Token", token}, {"FirebaseToken", quote}}));
    ExpectOk(Call("player/deep_info.php", {{"GameId", "parvel_trip"}, {"Token", token}, {"Email", quote}}));
    EXPECT_EQ(AccountColumn("push_token", id), quote);
    EXPECT_EQ(AccountColumn("email", id), quote);
    const auto social = SocialLogin(again["Token"], NewSocialAccount("Sara"), "سارة'); DROP TABLE accounts;--");
    ExpectOk(social);
    EXPECT_EQ(social["DisplayName"], "سارة'); DROP TABLE accounts;--");
    EXPECT_TRUE(SocialLogin(TokenOf("someone-else"), NewSocialAccount("Other"), "")["NewlyCreated"].get<bool>());
    // The device's token still answers for the device account after the social login, which gave
    // out a token of its own.
    EXPECT_EQ(Info(again["Token"])["DisplayName"], name);
}

TEST_F(PlayerEndpointsTest, SocialLoginFindsTheProfileAccountBasedOnTheFirstDevice) {
    const auto deviceA = Login("device-a");
    const SocialAccount sara = NewSocialAccount("Sara");
    const auto social = SocialLogin(deviceA["Token"], sara, "سارة");
    ExpectOk(social);
    EXPECT_TRUE(social["NewlyCreated"].get<bool>());
    EXPECT_NE(social["PlayerID"], deviceA["PlayerID"]);
    // The base is the device account whose token was used when the social account was first
    // created. A later login from another device does not change it.
    EXPECT_EQ(social["BaseId"], deviceA["PlayerID"]);
    EXPECT_EQ(social["DisplayName"], "سارة");
    EXPECT_EQ(social["Avatar"], "https://pics.example/" + sara.profileId + ".png");

    // The same player on a second phone: same social account, based on the first phone.
    const auto deviceB = Login("device-b");
    const auto again = SocialLogin(deviceB["Token"], sara, "سارة");
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["PlayerID"], social["PlayerID"]);
    EXPECT_EQ(again["BaseId"], deviceA["PlayerID"]);

    // Logging out returns phone B's own account, and the kept token acts for it again.
    const auto out = Call("player/logout_from_facebook.php", {{"GameId", "parvel_trip"}, {"Token", again["Token"]}});
    ExpectOk(out);
    EXPECT_EQ(out["PlayerID"], deviceB["PlayerID"]);
    EXPECT_EQ(out["DisplayName"], deviceB["DisplayName"]);
    EXPECT_EQ(Info(again["Token"])["DisplayName"], deviceB["DisplayName"]);
    // The social session of phone A is untouched.
    EXPECT_EQ(Info(social["Token"])["DisplayName"], "سارة");

    // A profile whose name is taken gets a default name instead of failing.
    const auto other = SocialLogin(deviceB["Token"], NewSocialAccount("Sara 2"), "سارة");
    ExpectOk(other);
    EXPECT_EQ(other["DisplayName"], "لاعب " + other["PlayerID"].get<std::string>());
    // The access token is a real one, so the empty profile id is the only thing to refuse.
    ExpectError(SocialLogin(deviceB["Token"], {"", sara.accessToken}, "x"), "missing", "ProfileId");
}

TEST_F(PlayerEndpointsTest, PushTokenAndDeepInfoAreStored) {
    const auto login = Login("device-1");
    const std::string token = login["Token"], id = login["PlayerID"];
    ExpectOk(Call("player/link_firebase_token.php", {{"Token", token}, {"FirebaseToken", "push-xyz"}}));
    EXPECT_EQ(AccountColumn("push_token", id), "push-xyz");
    ExpectError(Call("player/link_firebase_token.php", {{"Token", token}}), "missing", "FirebaseToken");

    // Each call sends one field. A field that is absent leaves its column alone, so the two calls
    // add up.
    ExpectOk(Call("player/deep_info.php", {{"GameId", "parvel_trip"}, {"Token", token}, {"AppleUserId", "apple.1"}}));
    ExpectOk(Call("player/deep_info.php", {{"GameId", "parvel_trip"}, {"Token", token}, {"Email", "p@example.com"}}));
    EXPECT_EQ(AccountColumn("apple_user_id", id), "apple.1");  // not cleared by the second call
    EXPECT_EQ(AccountColumn("email", id), "p@example.com");
    ExpectError(Call("player/deep_info.php", {{"GameId", "parvel_trip"}, {"Token", token}, {"Email", std::string(400, 'e')}}),
                "wrong", "Email");
}

}  // namespace
}  // namespace servertest
