/*
 * Checks the server's low-level text and byte helpers: the form body parser, the UTF-8 functions,
 * SHA-256 and Base64. Where a test has many cases they sit in a table run by one loop, and the
 * trace or streamed text tells which row failed. ParseForm returns either the fields or an error,
 * so the tests ask which one they got before reading it; DecodeBase64 reports refusal as an empty
 * optional.
 */
#include <gtest/gtest.h>

#include "server/crypto/Base64.h"
#include "server/crypto/Digest.h"
#include "server/http/FormParser.h"
#include "server/http/Utf8.h"

namespace {

TEST(FormParser, DecodesFieldsInOrder) {
    // "+" becomes a space, a repeated name is kept in its place, a name without "=" gets an empty
    // value, and the empty pieces left by "&&" yield no field.
    const auto parsed = server::ParseForm("a=b&Name=%D8%B9%D9%84%D9%8A+x&Empty=&Name=second&Flag&&");
    ASSERT_TRUE(std::holds_alternative<server::FormFields>(parsed));
    const server::FormFields expected = {
        {"a", "b"}, {"Name", "علي x"}, {"Empty", ""}, {"Name", "second"}, {"Flag", ""}};
    EXPECT_EQ(std::get<server::FormFields>(parsed), expected);
}

// The error names the field whose value is broken. When the name itself cannot be decoded, the
// field stays empty.
TEST(FormParser, RefusesBrokenEscapesAndInvalidUtf8NamingTheField) {
    struct Case {
        const char* body;
        const char* problem;
        const char* field;
    } cases[] = {
        {"a=b&Token=%zz", "broken form encoding", "Token"},
        {"a=b&Token=ab%4", "broken form encoding", "Token"},
        {"a=b&Token=ab%", "broken form encoding", "Token"},
        {"a%G1=b", "broken form encoding", ""},
        {"a=b&DisplayName=%FF", "invalid UTF-8", "DisplayName"},
        {"a=b&DisplayName=%C0%AF", "invalid UTF-8", "DisplayName"},      // overlong '/'
        {"a=b&DisplayName=%ED%A0%80", "invalid UTF-8", "DisplayName"},   // a lone surrogate
        {"a=b&DisplayName=%D8", "invalid UTF-8", "DisplayName"},         // cut short
        {"a=b&DisplayName=%F4%90%80%80", "invalid UTF-8", "DisplayName"},  // past U+10FFFF
        {"%FF=1", "invalid UTF-8", ""},
        {"a=b&DisplayName=plain%20ascii%C0%AF", "invalid UTF-8", "DisplayName"},  // after an ASCII run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto parsed = server::ParseForm(c.body);
        const auto* error = std::get_if<server::FormError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->problem, c.problem);
        EXPECT_EQ(error->field, c.field);
    }
}

TEST(Utf8, ControlCharactersAndLength) {
    EXPECT_TRUE(server::IsValidUtf8("لاعب 😀"));
    // Four letters, a space and an emoji make 6 code points, though they take 13 bytes.
    EXPECT_EQ(server::CodePointCount("لاعب 😀"), 6u);
    EXPECT_FALSE(server::HasControlCharacters("لاعب 1"));
    // The literal is split because a hex escape would otherwise swallow the "b" as another digit.
    EXPECT_TRUE(server::HasControlCharacters("a\x1b" "b"));
    EXPECT_TRUE(server::HasControlCharacters("a\xc2\x85" "b"));  // NEL, a C1 control
}

TEST(Sha256, DigestsAsLowercaseHex) {
    struct Case {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& c : cases) EXPECT_EQ(server::ToHex(server::Sha256(c.input)), c.hex) << c.input.size();
}

TEST(Base64, BothAlphabetsWithOrWithoutPaddingAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", ""},
        {"TWE=", "Ma"},
        {"TWE", "Ma"},
        {"TWFu", "Man"},
        {"+/8=", "\xfb\xff"},
        {"-_8", "\xfb\xff"},
        {"TWFuT", std::nullopt},  // one character cannot end a group
        {"TW E=", std::nullopt},
        {"TWE*", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(server::DecodeBase64(c.text), c.bytes) << c.text;
}

}  // namespace
