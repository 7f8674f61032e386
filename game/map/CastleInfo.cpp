/*
 * Turns the castle file into checked records, all or nothing: Read loads the text and Parse walks
 * the list, returning at the first fault without the records already built. Fields left out may
 * take defaults, but a field that breaks a rule is an error.
 */
#include "game/map/CastleInfo.h"

#include <fstream>
#include <sstream>

#include "platform/DataFiles.h"
#include "platform/Json.h"

namespace {

// Records are counted from 1 in messages: index 0 is reported as "castle record 1".
platform::Error Fault(std::size_t index, const std::string& what) {
    return {"castle record " + std::to_string(index + 1) + ": " + what};
}

}  // namespace

std::filesystem::path CastleInfos::DefaultFile() { return platform::AssetsDir() / "map" / "castles.json"; }

platform::Expected<std::vector<CastleInfo>> CastleInfos::Parse(std::string_view text) {
    std::string reason;
    auto json = platform::ParseJson(text, &reason);
    if (!json) return platform::Error{"the castle records are not JSON: " + reason};
    // The order matters: each test makes sure the next one may look inside the value.
    if (!json->is_object() || !json->contains("castles") || !(*json)["castles"].is_array())
        return platform::Error{"the castle records have no \"castles\" list"};
    std::vector<CastleInfo> out;
    const auto& list = (*json)["castles"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        if (!r.is_object()) return Fault(i, "not an object");
        CastleInfo info;
        if (!r.contains("title") || !r["title"].is_string() || r["title"].get<std::string>().empty())
            return Fault(i, "no title");
        info.Title = r["title"].get<std::string>();
        if (!r.contains("description") || !r["description"].is_string()) return Fault(i, "no description");
        info.Description = r["description"].get<std::string>();
        // A missing type means Normal; names must match exactly, so "time" is refused.
        const std::string type = r.value("type", std::string("Normal"));
        if (type == "Normal") info.ChallengeType = CastleChallengeType::Normal;
        else if (type == "Time") info.ChallengeType = CastleChallengeType::Time;
        else if (type == "AllCorrect") info.ChallengeType = CastleChallengeType::AllCorrect;
        else return Fault(i, "unknown type \"" + type + "\"");
        // A missing key counts as success and takes the fallback. False means the key is there but
        // holds no whole number, such as 2.5 or "10".
        auto number = [&](const char* key, int fallback, int& into) {
            if (!r.contains(key)) {
                into = fallback;
                return true;
            }
            if (!r[key].is_number_integer()) return false;
            into = r[key].get<int>();
            return true;
        };
        // The call fills info.Time first, so the range test after it sees the value just read; the
        // next two checks work the same way.
        if (!number("time", 0, info.Time) || info.Time < 0) return Fault(i, "bad time");
        if (!number("threshold", 0, info.Threshold) || info.Threshold < 0) return Fault(i, "bad threshold");
        if (!number("totalQuestions", 10, info.TotalQuestions) || info.TotalQuestions < 1)
            return Fault(i, "bad totalQuestions");
        // Equality is allowed: 10 of 10 passes, 11 of 10 does not. Without totalQuestions the
        // limit is the default 10.
        if (info.Threshold > info.TotalQuestions) return Fault(i, "threshold above the questions asked");
        // Time falls back to 0, so a Time or AllCorrect record that leaves it out ends here; a
        // Normal one may do without.
        if (info.ChallengeType != CastleChallengeType::Normal && info.Time <= 0)
            return Fault(i, "a timed challenge needs a time");
        const std::string colour = r.value("titleColor", std::string("White"));
        if (colour == "White") info.TextColor = CastleTitleColor::White;
        else if (colour == "Black") info.TextColor = CastleTitleColor::Black;
        else return Fault(i, "unknown titleColor \"" + colour + "\"");
        out.push_back(std::move(info));
    }
    return out;
}

// Only an unreadable file is reported with its path; faults in the content come back from Parse as
// they are.
platform::Expected<std::vector<CastleInfo>> CastleInfos::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return platform::Error{"cannot read the castle records " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}
