// Holds ArabicShaper against ICU, shaping and reordering the same lines with ICU's letter
// shaping (grow-shrink length, so a lam-alef ligature takes one code point) and its
// bidi algorithm on the same base direction, with mirroring and marks kept after their
// letter. The inputs are every question, option and category of the shipped bank, every
// Arabic string literal of game/ (read from the sources when the test runs, so new ones
// are checked without an edit here) and a table of hard cases.
//
// Our documented choices are applied to ICU's side before comparing:
// - vowel marks: ICU turns them into the spacing forms U+FE70-U+FE7F; they are mapped
//   back to the combining marks between shaping and reordering, so the bidi pass keeps
//   them after their letter as ours does. With marks removed, ICU gets its input with
//   the same marks taken out, as ours does before shaping.
// - alef maksura: ICU joins it only to the letter before it; ours joins it on both sides.
//   ICU shapes it as Farsi yeh (the same four-form joining), whose forms are mapped back
//   to alef maksura's.
// - zero-width controls (ZWJ, ZWNJ, marks, embeddings, isolates) are dropped from ICU's
//   output as ours drops them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/ubidi.h>
#include <unicode/unistr.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/ArabicShaper.h"
#include "platform/text/Utf8.h"

namespace {

using platform::text::ArabicShaper;
using platform::text::BaseDirection;
using platform::text::DecodeUtf8;
using platform::text::ShapeOptions;

constexpr char32_t kAlefMaksura = 0x0649;
constexpr char32_t kFarsiYeh = 0x06CC;

// Farsi yeh's isolated, final, initial and medial forms, and alef maksura's.
constexpr char32_t kFarsiYehForms[] = {0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF};
constexpr char32_t kAlefMaksuraForms[] = {0xFEEF, 0xFEF0, 0xFBE8, 0xFBE9};

// The combining mark behind each spacing form U+FE70-U+FE7F (U+FE73 is not a mark).
char32_t CombiningMarkOf(char32_t spacing) {
    if (spacing < 0xFE70 || spacing > 0xFE7F || spacing == 0xFE73) {
        return spacing;
    }
    constexpr char32_t kMarks[] = {0x064B, 0x064B, 0x064C, 0, 0x064D, 0, 0x064E, 0x064E,
                                   0x064F, 0x064F, 0x0650, 0x0650, 0x0651, 0x0651, 0x0652, 0x0652};
    return kMarks[spacing - 0xFE70];
}

// One line through ICU, normalised as described at the top; `error` is set when ICU fails.
std::u32string OracleLine(std::u32string_view logical, const ShapeOptions& options, std::string& error) {
    std::u32string input;
    for (char32_t cp : logical) {
        if (!options.keepVowelMarks && ArabicShaper::IsVowelMark(cp)) continue;
        input.push_back(cp == kAlefMaksura ? kFarsiYeh : cp);
    }
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(input.data()), static_cast<int32_t>(input.size()));
    if (source.isEmpty()) return {};

    UErrorCode status = U_ZERO_ERROR;
    std::u16string shaped(static_cast<std::size_t>(source.length()) * 2 + 4, u'\0');
    uint32_t shapeOptions = U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK | U_SHAPE_TEXT_DIRECTION_LOGICAL;
    if (options.easternDigits) shapeOptions |= U_SHAPE_DIGITS_EN2AN | U_SHAPE_DIGIT_TYPE_AN;
    const int32_t shapedLength = u_shapeArabic(source.getBuffer(), source.length(), shaped.data(),
                                               static_cast<int32_t>(shaped.size()), shapeOptions, &status);
    if (U_FAILURE(status)) {
        error = std::string("u_shapeArabic: ") + u_errorName(status);
        return {};
    }
    shaped.resize(static_cast<std::size_t>(shapedLength));
    for (char16_t& unit : shaped) unit = static_cast<char16_t>(CombiningMarkOf(unit));

    UBiDi* bidi = ubidi_open();
    const UBiDiLevel base = options.direction == BaseDirection::RightToLeft ? UBIDI_RTL : UBIDI_DEFAULT_LTR;
    ubidi_setPara(bidi, shaped.data(), shapedLength, base, nullptr, &status);
    std::u16string visual(shaped.size() * 2 + 4, u'\0');
    const int32_t visualLength = ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()),
                                                      UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING, &status);
    ubidi_close(bidi);
    if (U_FAILURE(status)) {
        error = std::string("ubidi: ") + u_errorName(status);
        return {};
    }

    std::u32string out;
    const icu::UnicodeString reordered(false, visual.data(), visualLength);
    std::u32string utf32(static_cast<std::size_t>(reordered.countChar32()), U'\0');
    reordered.toUTF32(reinterpret_cast<UChar32*>(utf32.data()), static_cast<int32_t>(utf32.size()), status);
    for (char32_t cp : utf32) {
        if (ArabicShaper::IsInvisibleControl(cp)) continue;
        const auto* form = std::find(std::begin(kFarsiYehForms), std::end(kFarsiYehForms), cp);
        out.push_back(form != std::end(kFarsiYehForms) ? kAlefMaksuraForms[form - kFarsiYehForms] : cp);
    }
    return out;
}

std::string CodePoints(std::u32string_view text) {
    std::string out;
    char buffer[12];
    for (char32_t cp : text) {
        std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(cp));
        out += buffer;
    }
    return out;
}

struct Input {
    std::string where;  // file and entry, or the hard case's name
    std::string text;
    ShapeOptions options;
};

// Every differing line of the inputs, written out for the failure message.
std::vector<std::string> Differences(const std::vector<Input>& inputs) {
    std::vector<std::string> found;
    for (const Input& input : inputs) {
        std::istringstream lines(input.text);
        for (std::string line; std::getline(lines, line);) {
            const std::u32string logical = DecodeUtf8(line);
            if (logical.find(kFarsiYeh) != std::u32string::npos) {
                found.push_back(input.where + ": holds U+06CC, which the oracle uses for alef maksura");
                continue;
            }
            std::string error;
            const std::u32string expected = OracleLine(logical, input.options, error);
            const std::u32string actual = DecodeUtf8(ArabicShaper::Shape(line, input.options));
            if (!error.empty()) {
                found.push_back(input.where + ": " + error);
            } else if (actual != expected) {
                found.push_back(input.where + ": \"" + line + "\"\n    ours: " + CodePoints(actual) +
                                "\n    ICU:  " + CodePoints(expected));
            }
        }
    }
    return found;
}

std::string Report(const std::vector<std::string>& differences) {
    std::string out;
    for (const std::string& d : differences) out += d + "\n";
    return out;
}

// CTest sets QILAA_SOURCE_DIR; run by hand, the program is started from the source root.
std::filesystem::path SourceRoot() {
    const char* source = std::getenv("QILAA_SOURCE_DIR");
    return source != nullptr ? std::filesystem::path(source) : std::filesystem::current_path();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder,
                                              std::initializer_list<const char*> extensions) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Whether the quote at `i` is a digit separator: the word it ends starts with a digit.
bool InNumber(const std::string& source, std::size_t i) {
    std::size_t start = i;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(source[start - 1])) || source[start - 1] == '\'')) --start;
    return start < i && std::isdigit(static_cast<unsigned char>(source[start]));
}

// The string literals of a C++ source, escapes resolved; comments and character
// literals are skipped so their quotes do not pair up with a string's.
std::vector<std::string> StringLiterals(const std::string& source) {
    std::vector<std::string> literals;
    std::size_t i = 0;
    while (i < source.size()) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i);
            if (i != std::string::npos) i += 2;
        } else if (source.compare(i, 2, "R\"") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])))) {
            const std::size_t open = source.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            if (end == std::string::npos) break;
            literals.push_back(source.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (source[i] == '\'' && InNumber(source, i)) {
            ++i;  // a digit separator, 1'000
        } else if (source[i] == '\'' || source[i] == '"') {
            const char quote = source[i++];
            std::string literal;
            while (i < source.size() && source[i] != quote && source[i] != '\n') {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    const char escaped = source[++i];
                    if (escaped == 'u' || escaped == 'U') {
                        const std::size_t digits = escaped == 'u' ? 4 : 8;
                        platform::text::AppendUtf8(
                            literal, static_cast<char32_t>(std::strtoul(source.substr(i + 1, digits).c_str(), nullptr, 16)));
                        i += digits;
                    } else {
                        literal.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
                    }
                } else {
                    literal.push_back(source[i]);
                }
                ++i;
            }
            ++i;
            if (quote == '"') literals.push_back(std::move(literal));
        } else {
            ++i;
        }
    }
    return literals;
}

TEST(ShaperOracle, MatchesIcuOnEveryQuestionOptionAndCategoryOfTheBank) {
    const auto files = FilesUnder(SourceRoot() / "server/data/questions", {".json"});
    ASSERT_FALSE(files.empty()) << "no question files under " << SourceRoot();
    std::vector<Input> inputs;
    for (const auto& file : files) {
        const auto bank = nlohmann::json::parse(ReadFile(file), nullptr, false);
        ASSERT_TRUE(bank.is_array()) << file << " is not a JSON array of questions";
        for (const auto& q : bank) {
            const std::string where = file.filename().string() + " #" + q.value("id", nlohmann::json()).dump();
            for (const char* key : {"question", "category"}) {
                if (q.contains(key) && q[key].is_string()) inputs.push_back({where, q[key].get<std::string>(), {}});
            }
            for (const auto& option : q.value("options", nlohmann::json::array())) {
                if (option.is_string()) inputs.push_back({where + " option", option.get<std::string>(), {}});
            }
        }
    }
    ASSERT_GT(inputs.size(), files.size());
    const auto differences = Differences(inputs);
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << inputs.size() << " texts differ:\n"
                                     << Report(differences);
}

TEST(ShaperOracle, MatchesIcuOnEveryArabicStringOfTheGame) {
    std::vector<Input> inputs;
    for (const auto& file : FilesUnder(SourceRoot() / "game", {".cpp", ".h"})) {
        for (std::string& literal : StringLiterals(ReadFile(file))) {
            if (ArabicShaper::ContainsArabic(literal)) {
                inputs.push_back({file.lexically_relative(SourceRoot()).string(), std::move(literal), {}});
            }
        }
    }
    ASSERT_FALSE(inputs.empty()) << "no Arabic string literals found under " << SourceRoot() / "game";
    const auto differences = Differences(inputs);
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << inputs.size() << " strings differ:\n"
                                     << Report(differences);
}

constexpr ShapeOptions kNoMarks{false, false, BaseDirection::RightToLeft};
constexpr ShapeOptions kEastern{true, true, BaseDirection::RightToLeft};
constexpr ShapeOptions kAuto{true, false, BaseDirection::Auto};

TEST(ShaperOracle, MatchesIcuOnHardCases) {
    const std::vector<Input> cases = {
        // lam-alef with marks on the lam, every alef form, in and after a word
        {"tanween_on_lam", "ليلًا", {}},
        {"tanween_mid_word", "استعمالًا", {}},
        {"hamza_word_tanween", "سائلًا", {}},
        {"fatha_isolated", "لَا", {}},
        {"shadda_kasra", "إلّا", {}},
        {"dagger_alef", "لٰا", {}},
        {"two_marks_order", "بلَّا", {}},
        {"madda_alef", "لَآ", {}},
        {"hamza_above_alef", "سلُأل", {}},
        {"hamza_below_alef", "بلِإ", {}},
        {"combining_hamza", "لٔا", {}},
        {"combining_hamza_no_marks", "لٔا", kNoMarks},
        {"marks_removed_ligature", "ليلًا استعمالًا", kNoMarks},
        {"tatweel_breaks", "لـا", {}},
        {"tatweel_and_mark", "لـَا", {}},
        {"zwnj_breaks", "ل\u200Cا", {}},
        {"zwj_joins_lam", "ل\u200D", {}},
        {"zwj_between_lam_alef", "ل\u200Dا", {}},
        {"mark_then_zwnj", "لَ\u200Cا", {}},
        {"lam_mark_end", "كلَ", {}},
        {"plain_ligatures", "السلام لا إلا آلة أمل", {}},
        // joining
        {"alef_maksura_end", "على مستشفى", {}},
        {"alef_maksura_inside", "علىب", {}},
        {"teh_marbuta", "مدرسة جميلة", {}},
        {"hamza_forms", "مؤمن سئل شيء ماء أئمة", {}},
        {"tatweel_run", "بـــــب", {}},
        {"kashida_word", "جـمـيـل", {}},
        {"zwj_between", "ب\u200Dب", {}},
        {"zwnj_between", "ب\u200Cب", {}},
        {"marks_everywhere", "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", {}},
        {"marks_removed", "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", kNoMarks},
        {"sukun_shadda", "مُحَمَّدٌ", {}},
        {"non_joining_letters", "دار زور ورد", {}},
        // Latin, digits and units inside Arabic
        {"latin_word", "لعبة Qilaa رائعة", {}},
        {"latin_first", "Ali علي", {}},
        {"latin_name_auto", "Ali علي", kAuto},
        {"arabic_auto", "علي Ali", kAuto},
        {"latin_only", "Player 42", {}},
        {"latin_only_auto", "Player 42", kAuto},
        {"digits", "لديك 25 ذهبة", {}},
        {"eastern_digits", "لديك 25 ذهبة", kEastern},
        {"number_first", "25 ذهبة", {}},
        {"number_last", "ذهبة 25", {}},
        {"decimal", "الطول 3.5 متر", {}},
        {"percent", "نسبة 45% من الماء", {}},
        {"range", "من 10-20 سنة", {}},
        {"units_latin", "السرعة 120 km/h تقريبًا", {}},
        {"units_arabic", "75 كم في الساعة", {}},
        {"time_text", "1 د و15 ثا", kNoMarks},
        {"year", "عام 1445 هـ", {}},
        {"arabic_digits_input", "عام ١٤٤٥ هـ", {}},
        {"plus_minus", "درجة -5 إلى +10", {}},
        {"arabic_comma_question", "ما هو؟ نعم، لا.", {}},
        // brackets and quotes
        {"parentheses", "(علي)", {}},
        {"brackets_inner_latin", "الماء (H2O) سائل", {}},
        {"square_brackets", "[قائمة] {أقواس}", {}},
        {"guillemets", "ما جمع كلمة «كتاب»؟", {}},
        {"guillemets_latin", "كلمة «Hello» إنجليزية", {}},
        {"nested", "(أ «ب» ج)", {}},
        {"unbalanced", "قوس ) مفتوح (", {}},
        {"quotes", "قال \"مرحبا\" له", {}},
        // addresses and names
        {"url_in_arabic", "زر https://example.com/a?b=1 الآن", {}},
        {"url_only", "https://example.com/path", {}},
        {"email", "راسلنا على help@example.com", {}},
        {"latin_name_with_digits", "اللاعب Sam_99 فاز", {}},
        {"mixed_name", "أحمد Smith", {}},
        // explicit direction controls
        {"rlm_lrm", "\u200Fعلي\u200E Ali", {}},
        {"isolate", "الاسم \u2068Ali Baba\u2069 فاز", {}},
        {"embedding", "\u202Bعلي Ali\u202C", {}},
        {"emoji", "أحسنت 👍 (ممتاز)", {}},
        {"empty", "", {}},
        {"spaces", "   ", {}},
    };
    const auto differences = Differences(cases);
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << cases.size() << " cases differ:\n"
                                     << Report(differences);
}

}  // namespace
