/*
 * Pins down the JSON text that the writer gives, to the spacing, member order and digits of
 * numbers, and checks that the parser reads it back or gives a reason. Most cases are tables of a
 * value and its expected text.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::Json;
using platform::WriteJson;

TEST(JsonWriterTest, WritesTheExactForms) {
    Json dict = Json::object();
    dict["d"] = 3600;
    dict["name"] = "قلعة";
    dict["ok"] = true;
    dict["f"] = 0.1f;

    Json payload = Json::object();
    payload["int"] = {{"gold", 150}, {"diamonds", -3}};
    payload["bool"] = {{"remove_ads", false}};

    Json list = {{"V", Json::array({"gold", "score.personal"})}};

    struct Case {
        const char* name;
        Json value;
        std::string_view separator;
        std::string expected;
    };
    // Arabic text stays as UTF-8; quotes, backslashes and control characters such as 0x01 are
    // escaped, while '/' and 0x7f pass unchanged. Each broken byte becomes U+FFFD, EF BF BD in
    // UTF-8. The lowest 64-bit integer is written as a subtraction because its digits without the
    // sign don't fit a long long.
    const Case cases[] = {
        {"dictionary, members in insertion order", dict, ", ",
         R"({"d":3600, "name":"قلعة", "ok":true, "f":0.1})"},
        {"nested payload", payload, ", ",
         R"({"int":{"gold":150, "diamonds":-3}, "bool":{"remove_ads":false}})"},
        {"compact list", list, ",", R"({"V":["gold","score.personal"]})"},
        {"empty list", Json{{"V", Json::array()}}, ",", R"({"V":[]})"},
        {"empty object", Json::object(), ", ", "{}"},
        {"int list", Json{{"V", {3, 0, -7}}}, ",", R"({"V":[3,0,-7]})"},
        {"escapes", Json("q\"b\\s/\n\t\x01\x7f"), ", ", R"("q\"b\\s/\n\t\u0001)" "\x7f\""},
        {"escaped member name", Json{{"a\"b", nullptr}}, ", ", R"({"a\"b":null})"},
        {"broken utf-8 replaced", Json(std::string("a\xff" "b\xd8")), ", ", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
        {"large ints", Json{{"u", 18446744073709551615ull}, {"i", -9223372036854775807ll - 1}}, ", ",
         R"({"u":18446744073709551615, "i":-9223372036854775808})"},
        {"true double keeps its digits", Json(0.1), ", ", "0.1"},
        {"nan is null", Json(std::nan("")), ", ", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteJson(c.value, c.separator), c.expected);
    }

    platform::JsonFormat mixed;
    // Only array elements lose the space; members keep the default separator, hence "[1,2]" but ",
    // " before "b".
    mixed.elementSeparator = ",";
    EXPECT_EQ(WriteJson(Json{{"a", {1, 2}}, {"b", 2}}, mixed), R"({"a":[1,2], "b":2})");

    platform::JsonFormat doubles;
    // The tree holds 0.1f widened to a double. By default it is written with the digits a float
    // needs, "0.1"; with this off, the double's own digits appear.
    doubles.floatsAs32Bit = false;
    EXPECT_EQ(WriteJson(Json(0.1f), doubles), "0.10000000149011612");
}

TEST(JsonWriterTest, WrittenTextParsesBackToTheSameTree) {
    Json tree = {{"s", "نص \"مقتبس\"\n"}, {"a", {1, 2.5, "x", nullptr, false}}, {"o", {{"k", -0.25}}}};
    auto back = platform::ParseJson(WriteJson(tree));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tree);
    EXPECT_EQ(back->begin().key(), "s");  // order kept
}

TEST(FloatTextTest, ShortestRoundTripText) {
    struct Case {
        float value;
        const char* text;
    };
    // The fewest digits that still read back as the same float: 123456.7f is stored as
    // 123456.703125, yet "123456.7" is enough.
    const Case cases[] = {
        {0.1f, "0.1"}, {3.0f, "3"}, {-2.5f, "-2.5"}, {0.0f, "0"}, {1.0e-5f, "1e-05"},
        {123456.7f, "123456.7"}, {1.0000001f, "1.0000001"}, {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FloatText(c.value), c.text);
        EXPECT_EQ(std::stof(c.text), c.value) << c.text;
    }
    // Kept out of the table because NaN never equals itself, so the read-back comparison would
    // fail.
    EXPECT_EQ(platform::FloatText(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(platform::FloatText(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(JsonParseTest, BadTextGivesNoTreeAndAReason) {
    std::string error;
    for (const char* text : {"", "{", "{\"a\":}", "[1, 2", "nul", "{\"a\":1} x"}) {
        SCOPED_TRACE(text);
        // Cleared so that each text must give its own reason and not pass on the one before.
        error.clear();
        EXPECT_FALSE(platform::ParseJson(text, &error));
        EXPECT_NE(error, "");
    }
    auto ok = platform::ParseJson(R"({"b":1, "a":2})");
    ASSERT_TRUE(ok);
    // "b" before "a" shows that members are not sorted.
    EXPECT_EQ(WriteJson(*ok), R"({"b":1, "a":2})");
}

}  // namespace
