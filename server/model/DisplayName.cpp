/*
 * Decides whether a chosen name is acceptable and computes the key by which look-alike names
 * collide. CheckDisplayName validates, trims and measures, and returns the text to store.
 * DisplayNameKey sends the name through trimming, UTF-16, folding, the confusable skeleton and a
 * second folding, then back to UTF-8. The ICU calls share one status: once it holds a failure,
 * later calls do nothing, so it is tested at a few points instead of after each step.
 */
#include "server/model/DisplayName.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

#include "server/http/Utf8.h"

namespace server {
namespace {

// Control (Cc), format (Cf: zero-width spaces and joiners, direction marks, embeddings,
// overrides and isolates) and the line and paragraph separators.
bool IsHiddenCharacter(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

// Runs over the untrimmed name, so a zero-width space at the very end refuses the name instead of
// being cut off. U8_NEXT moves `i` past one code point and gives a negative value for malformed
// bytes, which counts as hidden.
bool HasHiddenCharacters(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0 || IsHiddenCharacter(c)) return true;
    }
    return false;
}

// Leading and trailing blanks of any kind (no-break and ideographic spaces too).
std::string_view TrimBlanks(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    // `start` moves on only after the decoded character proved blank, so it ends on the first byte
    // of one to keep, or at the end for text that is all blanks.
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    // U8_PREV steps back over a whole code point, so a multi-byte blank is never cut in half.
    while (length > start) {
        std::int32_t previous = length;
        UChar32 c = 0;
        U8_PREV(s, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        length = previous;
    }
    // For "  Ali " start is 2 and length has shrunk from 6 to 5, which leaves the three bytes of
    // "Ali".
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length - start));
}

// Runs of blanks read as one.
std::u16string CollapseBlanks(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        // Tests for the plain space alone, so it has to run after FoldCompatible, which turns
        // no-break and ideographic spaces into it. An empty `out` makes leading spaces go too: " a
        // b " becomes "a b".
        if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

std::u16string ToUtf16(std::string_view text, UErrorCode& status) {
    std::int32_t needed = 0;
    // The first call has no buffer and just measures. It reports an overflow by design, which must
    // be cleared, or the second call would see a failure and write nothing. Other errors stay in
    // `status` for the caller.
    u_strFromUTF8(nullptr, 0, &needed, text.data(), static_cast<std::int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    u_strFromUTF8(out.data(), needed, nullptr, text.data(), static_cast<std::int32_t>(text.size()), &status);
    return out;
}

std::u16string FoldCompatible(const std::u16string& text, UErrorCode& status) {
    // The instance belongs to ICU and is shared, so it is not closed here.
    const UNormalizer2* nfkcFold = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) return {};
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t needed = unorm2_normalize(nfkcFold, text.data(), length, nullptr, 0, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    unorm2_normalize(nfkcFold, text.data(), length, out.data(), needed, &status);
    return out;
}

// Lets unique_ptr close the checker on every way out of DisplayNameKey.
struct SpoofCloser {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

}  // namespace

std::variant<std::string, NameProblem> CheckDisplayName(std::string_view name) {
    // Must come before the steps that decode the text.
    if (!IsValidUtf8(name)) return NameProblem{"the name is not valid UTF-8"};
    if (HasControlCharacters(name)) return NameProblem{"the name holds control characters"};
    if (HasHiddenCharacters(name))
        return NameProblem{"the name holds invisible or direction-control characters"};
    name = TrimBlanks(name);
    // Measured after trimming and in code points, not bytes: " A " counts as 1 and is too short.
    // Blanks inside the name are counted and stored as typed; they are collapsed in the key alone.
    const std::size_t length = CodePointCount(name);
    if (length < kDisplayNameMin) return NameProblem{"the name is too short"};
    if (length > kDisplayNameMax) return NameProblem{"the name is too long"};
    return std::string(name);
}

std::string DisplayNameKey(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string folded = CollapseBlanks(FoldCompatible(ToUtf16(TrimBlanks(name), status), status));
    const std::unique_ptr<USpoofChecker, SpoofCloser> checker(uspoof_open(&status));
    if (U_FAILURE(status) || !checker) return {};
    const auto length = static_cast<std::int32_t>(folded.size());
    // Same measure-then-fill pattern as in ToUtf16, on text that is already folded, so differences
    // of case are gone before confusable characters are compared.
    std::int32_t needed = uspoof_getSkeleton(checker.get(), 0, folded.data(), length, nullptr, 0, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
    std::u16string skeleton(static_cast<std::size_t>(needed), u'\0');
    uspoof_getSkeleton(checker.get(), 0, folded.data(), length, skeleton.data(), needed, &status);
    // The skeleton may bring capitals back ("0" becomes "O"): fold once more.
    const std::u16string key = CollapseBlanks(FoldCompatible(skeleton, status));
    // Covers the skeleton and the second folding; a failure yields the empty key, which must not
    // be stored as if it were a real one.
    if (U_FAILURE(status)) return {};
    std::int32_t bytes = 0;
    u_strToUTF8(nullptr, 0, &bytes, key.data(), static_cast<std::int32_t>(key.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    u_strToUTF8(out.data(), bytes, nullptr, key.data(), static_cast<std::int32_t>(key.size()), &status);
    return U_FAILURE(status) ? std::string() : out;
}

std::string DefaultDisplayName(std::int64_t accountId, int attempt) {
    std::string name = "لاعب " + std::to_string(accountId);
    // Attempt 0 gives the bare name and attempt 1 the suffix "-2", so account 17 next gets "17-2"
    // after the same word.
    if (attempt > 0) name += "-" + std::to_string(attempt + 1);
    return name;
}

}  // namespace server
