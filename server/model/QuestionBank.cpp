/*
 * Reads a folder of JSON question files into an indexed bank, or returns the list of problems
 * found. Load gathers the file texts in name order and hands them to FromTexts, which validates
 * every entry, prepares its reply text and calls Index once the list is complete. The look-ups
 * hold positions in the question list, so that list must not be reordered or extended without
 * indexing again.
 */
#include "server/model/QuestionBank.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "server/http/Utf8.h"

namespace server {
namespace {

using nlohmann::json;

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // For a string of blanks only, substr would throw with this position, so the empty result is
    // returned first.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The type is tested first because get<std::string> throws on a value that is not a string.
bool NonEmptyText(const json& v) {
    return v.is_string() && !Trimmed(v.get<std::string>()).empty();
}

std::string ReplyJson(const Question& q) {
    // The ordered type keeps the keys in the order written here; the plain json type would sort
    // them.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["Id"] = q.id;
    out["Question"] = q.text;
    out["Options"] = q.options;
    out["Correct"] = q.correct;
    out["Level"] = std::string(1, LevelLetter(q.level));
    return out.dump();
}

}  // namespace

char LevelLetter(Level level) {
    switch (level) {
        case Level::Hard: return 'H';
        case Level::Medium: return 'M';
        case Level::Easy: break;
    }
    return 'E';
}

// Marks a gap in the 32-bit table. IndexOf has to translate it, since widening it to a 64-bit
// size_t would not give the "none" value it returns.
constexpr std::uint32_t kNoQuestion = static_cast<std::uint32_t>(-1);

void QuestionBank::Index() {
    byId_.clear();
    for (auto& level : ofLevel_) level.clear();
    levelAt_.assign(questions_.size(), 0);
    positionInLevel_.assign(questions_.size(), 0);
    int first = 0, last = -1;
    for (std::size_t i = 0; i < questions_.size(); ++i) {
        const int id = questions_[i].id;
        byId_.emplace(id, i);
        auto& ofLevel = ofLevel_[static_cast<int>(questions_[i].level)];
        levelAt_[i] = static_cast<std::uint8_t>(questions_[i].level);
        // The size before the push is the place the question is about to take. Levels E, H, E give
        // places 0, 0, 1, and the easy list becomes 0, 2.
        positionInLevel_[i] = static_cast<std::uint32_t>(ofLevel.size());
        ofLevel.push_back(i);
        if (i == 0 || id < first) first = id;
        if (i == 0 || id > last) last = id;
    }
    byDenseId_.clear();
    // Computed in 64 bits because ids may lie as far apart as int allows. An empty bank gives -1 -
    // 0 + 1 = 0 and so gets no table.
    const auto span = static_cast<std::int64_t>(last) - first + 1;
    // A table of up to 64 Ki entries (256 KiB) costs less than the hash look-ups it spares.
    const auto denseLimit = std::max<std::int64_t>(4 * static_cast<std::int64_t>(questions_.size()) + 64, 1 << 16);
    // With 1,000 questions the limit is 65,536; with 20,000 it is 80,064. Wider spans leave the
    // table empty, which sends IndexOf to the hash map.
    if (span > 0 && span <= denseLimit) {
        firstId_ = first;
        byDenseId_.assign(static_cast<std::size_t>(span), kNoQuestion);
        for (std::size_t i = 0; i < questions_.size(); ++i)
            byDenseId_[static_cast<std::size_t>(questions_[i].id - first)] = static_cast<std::uint32_t>(i);
    }
}

const Question* QuestionBank::Find(int id) const {
    const std::size_t index = IndexOf(id);
    return index == static_cast<std::size_t>(-1) ? nullptr : &questions_[index];
}

std::size_t QuestionBank::IndexOf(int id) const {
    if (!byDenseId_.empty()) {
        // Widened before subtracting so that an extreme id cannot overflow. With a first id of 100
        // and 50 entries, 149 maps to 49, while 99 and 150 fall outside and are refused.
        const auto at = static_cast<std::int64_t>(id) - firstId_;
        if (at < 0 || at >= static_cast<std::int64_t>(byDenseId_.size())) return static_cast<std::size_t>(-1);
        const std::uint32_t index = byDenseId_[static_cast<std::size_t>(at)];
        return index == kNoQuestion ? static_cast<std::size_t>(-1) : index;
    }
    auto it = byId_.find(id);
    return it == byId_.end() ? static_cast<std::size_t>(-1) : it->second;
}

std::variant<QuestionBank, BankProblems> QuestionBank::Load(const std::filesystem::path& folder) {
    BankProblems problems;
    std::error_code ec;
    // The error_code overload returns false for a path that is missing or cannot be examined,
    // instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        problems.lines.push_back(folder.string() + ": not a folder");
        return problems;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") paths.push_back(entry.path());
    }
    // A folder that cannot be opened yields an end iterator, so the loop above is skipped and the
    // reason is left in ec.
    if (ec) {
        problems.lines.push_back(folder.string() + ": " + ec.message());
        return problems;
    }
    // Directory order is unspecified. Sorting makes question positions, and which file counts as
    // the first user of a duplicate id, repeatable between runs.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A failed open sets the fail bit without end-of-file. An empty file passes here and is
        // reported later as invalid JSON.
        if (!in && !in.eof()) {
            problems.lines.push_back(path.filename().string() + ": cannot be read");
            continue;
        }
        files.emplace_back(path.filename().string(), text.str());
    }
    if (!problems.lines.empty()) return problems;
    return FromTexts(files);
}

std::variant<QuestionBank, BankProblems> QuestionBank::FromTexts(
    const std::vector<std::pair<std::string, std::string>>& files) {
    BankProblems problems;
    QuestionBank bank;
    // Both maps live across the whole loop, so an id or text repeated in another file is caught
    // too.
    std::unordered_map<int, std::string> idFile;
    std::unordered_map<std::string, int> textId;

    for (const auto& [file, text] : files) {
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::exception& e) {
            problems.lines.push_back(file + ": not valid JSON (" + e.what() + ")");
            continue;
        }
        if (!doc.is_array()) {
            problems.lines.push_back(file + ": must hold a JSON array of questions");
            continue;
        }
        for (std::size_t index = 0; index < doc.size(); ++index) {
            const json& item = doc[index];
            std::string where = file + ": entry " + std::to_string(index + 1);
            // Captures by reference, so once the id is known and the prefix rewritten, later
            // messages name the id instead of the entry number.
            auto problem = [&](const std::string& what) { problems.lines.push_back(where + ": " + what); };
            if (!item.is_object()) {
                problem("is not an object");
                continue;
            }
            const auto idIt = item.find("id");
            if (idIt == item.end() || !idIt->is_number_integer()) {
                problem("has no integer id");
                continue;
            }
            Question q;
            q.id = idIt->get<int>();
            where = file + ": id " + std::to_string(q.id);
            // Remembered so the end of the entry can tell whether any check failed; the checks go
            // on after a failure so that one run names as many problems as it can.
            std::size_t before = problems.lines.size();

            if (auto [it, fresh] = idFile.emplace(q.id, file); !fresh)
                problem("duplicate id (first used in " + it->second + ")");

            const auto text = item.find("question");
            if (text == item.end() || !NonEmptyText(*text)) {
                problem("empty question text");
            } else {
                q.text = Trimmed(text->get<std::string>());
            }

            const auto options = item.find("options");
            if (options == item.end() || !options->is_array() || options->size() != 4) {
                problem("must have exactly 4 options");
            } else {
                // Options are compared after trimming, so "5" and " 5 " count as duplicates.
                std::set<std::string> seen;
                for (const auto& o : *options) {
                    if (!NonEmptyText(o)) {
                        problem("empty option text");
                        break;
                    }
                    q.options.push_back(Trimmed(o.get<std::string>()));
                    if (!seen.insert(q.options.back()).second) problem("duplicate option \"" + q.options.back() + "\"");
                }
            }

            const auto correct = item.find("correct");
            // Read as long long so the range is tested before narrowing to int. The bounds 0 to 3
            // are the positions of the four options.
            if (correct == item.end() || !correct->is_number_integer() || correct->get<long long>() < 0 ||
                correct->get<long long>() > 3) {
                problem("correct must be 0 to 3");
            } else {
                q.correct = correct->get<int>();
            }

            const auto level = item.find("level");
            // A missing or non-string level ends in the same last branch as an unknown letter. The
            // match is exact, so a lower-case "e" is refused.
            const std::string letter = level != item.end() && level->is_string() ? level->get<std::string>() : "";
            if (letter == "E") {
                q.level = Level::Easy;
            } else if (letter == "M") {
                q.level = Level::Medium;
            } else if (letter == "H") {
                q.level = Level::Hard;
            } else {
                problem("level must be \"E\", \"M\" or \"H\"");
            }

            const auto category = item.find("category");
            if (category == item.end() || !NonEmptyText(*category)) {
                problem("empty category");
            } else {
                q.category = Trimmed(category->get<std::string>());
            }

            // Entries without text were reported above; entering them here would also call them
            // duplicates of each other.
            if (!q.text.empty()) {
                if (auto [it, fresh] = textId.emplace(q.text, q.id); !fresh)
                    problem("duplicate question text (same as id " + std::to_string(it->second) + ")");
            }
            // A faulty entry is left out, but its id and text stay registered, so later repeats of
            // them are still reported.
            if (problems.lines.size() != before) continue;
            // Needs every field in its final form, and must come before the move empties q.
            q.json = ReplyJson(q);
            bank.questions_.push_back(std::move(q));
        }
    }
    // Added only when nothing else went wrong, so a bank whose entries all failed is not also
    // called empty.
    if (problems.lines.empty() && bank.questions_.empty()) problems.lines.push_back("the bank holds no questions");
    if (!problems.lines.empty()) return problems;
    // Runs last because the tables are sized from the finished list and store positions in it.
    bank.Index();
    return bank;
}

}  // namespace server
