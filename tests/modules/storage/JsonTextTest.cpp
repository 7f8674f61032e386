/*
 * Pins the text helpers for stored JSON: the short form of floats, the separators the writer uses,
 * and a parser that answers bad or empty text with an empty optional.
 */
#include <gtest/gtest.h>

#include <limits>

#include "modules/storage/JsonText.h"

using namespace Tovaro::Storage;
using Json = nlohmann::ordered_json;

namespace {

TEST(JsonTextTest, FloatsUseTheShortTextOfAThirtyTwoBitFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven significant digits are kept. A float cannot hold 16777217 and stores 16777216, whose
    // eight digits round to 1.677722e+07, while 1234567 fits and stays plain.
    const Case cases[] = {
        {0.1f, "0.1"},           {3.0f, "3"},       {-0.5f, "-0.5"},
        {1234567.0f, "1234567"}, {16777217.0f, "1.677722e+07"},
        {1.0f / 3.0f, "0.3333333"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},  // JSON has no NaN
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonText::FloatText(c.value), c.text) << c.text;
}

TEST(JsonTextTest, WriterSeparatesMembersAndElementsWithCommaSpace) {
    Json v = Json::object();
    v["int"] = Json::object();
    v["int"]["gold"] = 150;
    v["int"]["z"] = -1;
    v["list"] = Json::array({1, "a", true, nullptr});
    // 2.5 is exact in binary, so widening it to double brings in no stray digits.
    v["f"] = static_cast<double>(2.5f);
    EXPECT_EQ(JsonText::Write(v), R"({"int":{"gold":150, "z":-1}, "list":[1, "a", true, null], "f":2.5})");
}

TEST(JsonTextTest, ParseNeverThrows) {
    EXPECT_FALSE(JsonText::Parse("{").has_value());
    EXPECT_FALSE(JsonText::Parse("").has_value());
    ASSERT_TRUE(JsonText::Parse(R"({"a":1})").has_value());
}

}  // namespace
