/*
 * Turns the operator's JSON text into CatalogueData values, one per top-level name, and hands them
 * out by name. Load reads the file and passes its text to Parse, which calls ReadCatalogue for
 * each name; ReadCatalogue walks the sections in a fixed order with Reader for plain fields and
 * ArrayAt for lists. One problem string is shared by reference through that walk: the first fault
 * fills it, later steps test it and do nothing, and the whole catalogue is refused. Fields left
 * out or null keep the defaults set in the structs.
 */
#include "server/model/Catalogue.h"

#include <fstream>
#include <sstream>

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// Reads the fields of one catalogue entry, remembering the first one of the wrong type.
class Reader {
public:
    // Keeps references to the object and the problem text, so both must outlive the Reader; below
    // it is used as a temporary within one statement.
    Reader(const Json& object, std::string where, std::string& problem)
        : object_(object), where_(std::move(where)), problem_(problem) {}

    // Returns itself so that calls chain, one per field. The type of `out` decides which JSON type
    // is accepted, through the Fits overloads, and `out` is written after that test alone, so a
    // refused field keeps its default.
    template <class T>
    Reader& operator()(const char* key, T& out) {
        // An object that is not one is passed over in silence here, so a caller that wants it
        // refused has to test for that itself, as ReadItem does.
        if (!problem_.empty() || !object_.is_object()) return *this;
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return *this;
        if (!Fits(*it, out)) {
            problem_ = where_ + "." + key + " has the wrong type";
            return *this;
        }
        // The optional is read through its integer type; the branch is chosen at compile time, so
        // the other one is not instantiated for it.
        if constexpr (std::is_same_v<T, std::optional<std::int64_t>>)
            out = it->template get<std::int64_t>();
        else
            out = it->template get<T>();
        return *this;
    }

private:
    static bool Fits(const Json& v, const std::string&) { return v.is_string(); }
    static bool Fits(const Json& v, const bool&) { return v.is_boolean(); }
    // A number written as 5.0 is parsed as a floating-point value and is refused here, while 5
    // passes.
    static bool Fits(const Json& v, const std::int64_t&) { return v.is_number_integer(); }
    static bool Fits(const Json& v, const std::optional<std::int64_t>&) { return v.is_number_integer(); }
    // Whole numbers pass as well, so a price may be written 5 or 5.5.
    static bool Fits(const Json& v, const double&) { return v.is_number(); }
    static bool Fits(const Json& v, const Json&) { return v.is_object(); }

    const Json& object_;
    std::string where_;
    std::string& problem_;
};

// Gives callers something to loop over in every case: a missing or null list, or a parent that is
// not an object, yields the shared empty array. Otherwise the result refers into `object` and
// lives no longer than it does.
const Json& ArrayAt(const Json& object, const char* key, const std::string& where, std::string& problem) {
    static const Json empty = Json::array();
    if (!problem.empty() || !object.is_object()) return empty;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return empty;
    if (!it->is_array()) {
        problem = where + "." + key + " is not a list";
        return empty;
    }
    return *it;
}

// Serves both offer items and odds table entries, so an entry may carry fields its list has no use
// for. On a fault the half-read item is still returned; the caller must look at `problem`.
CatalogueItem ReadItem(const Json& j, const std::string& where, std::string& problem) {
    CatalogueItem item;
    if (!j.is_object()) {
        problem = where + " is not an object";
        return item;
    }
    Reader(j, where, problem)("Type", item.type)("Name", item.name)("Amount", item.amount)("Price", item.price)(
        "Weight", item.weight);
    // An absent Type has kept the default "item" and passes; the test catches a wrong word that is
    // still a string.
    if (problem.empty() && item.type != "item" && item.type != "currency")
        problem = where + ".Type must be \"item\" or \"currency\"";
    // Zero is accepted; a weight left out counts as 1.
    if (problem.empty() && item.weight < 0) problem = where + ".Weight must not be negative";
    return item;
}

// Fills `out` as it goes, so after a false return it may hold part of a catalogue and must be
// thrown away. `where` grows with the depth, giving messages such as
// "shop.offers[1].Items[0].Price has the wrong type".
bool ReadCatalogue(const Json& j, const std::string& where, CatalogueData& out, std::string& problem) {
    if (!j.is_object()) {
        problem = where + " is not an object";
        return false;
    }
    const Json& offers = ArrayAt(j, "offers", where, problem);
    for (std::size_t i = 0; i < offers.size() && problem.empty(); ++i) {
        const std::string at = where + ".offers[" + std::to_string(i) + "]";
        CatalogueOffer offer;
        Reader(offers[i], at, problem)("Name", offer.name)("DisplayName", offer.displayName)("Type", offer.type)(
            "Price", offer.price)("EndsAt", offer.endsAt);
        if (problem.empty() && offer.type != "offer" && offer.type != "free")
            problem = at + ".Type must be \"offer\" or \"free\"";
        // Also stops an entry that is not an object: Reader skipped it, so its name is still
        // empty.
        if (problem.empty() && offer.name.empty()) problem = at + ".Name is required";
        const Json& items = ArrayAt(offers[i], "Items", at, problem);
        for (std::size_t k = 0; k < items.size() && problem.empty(); ++k)
            offer.items.push_back(ReadItem(items[k], at + ".Items[" + std::to_string(k) + "]", problem));
        out.offers.push_back(std::move(offer));
    }
    if (problem.empty() && j.contains("odds_tables")) {
        const Json& tables = j["odds_tables"];
        if (!tables.is_object()) problem = where + ".odds_tables is not an object";
        // The problem test comes first in the condition, so a value that is not an object never
        // reaches it.key(), which works for objects alone.
        for (auto it = tables.begin(); problem.empty() && it != tables.end(); ++it) {
            const std::string at = where + ".odds_tables." + it.key();
            if (!it->is_array()) {
                problem = at + " is not a list";
                break;
            }
            // Creates the table before its entries are read, so an empty list still leaves a table
            // of that name.
            auto& table = out.oddsTables[it.key()];
            for (std::size_t k = 0; k < it->size() && problem.empty(); ++k)
                table.push_back(ReadItem((*it)[k], at + "[" + std::to_string(k) + "]", problem));
        }
    }
    if (problem.empty() && j.contains("daily_challenges")) {
        const Json& daily = j["daily_challenges"];
        const std::string at = where + ".daily_challenges";
        Reader(daily, at, problem)("IntervalSeconds", out.dailyIntervalSeconds);
        // A missing interval has kept 86400 and passes; 0 and negative numbers are refused.
        if (problem.empty() && out.dailyIntervalSeconds <= 0) problem = at + ".IntervalSeconds must be positive";
        const Json& events = ArrayAt(daily, "Events", at, problem);
        for (std::size_t k = 0; k < events.size() && problem.empty(); ++k) {
            const std::string e = at + ".Events[" + std::to_string(k) + "]";
            DailyChallenge c;
            Reader(events[k], e, problem)("Name", c.name)("DisplayName", c.displayName)("IsVisible", c.isVisible)(
                "PrizeAmount", c.prizeAmount)("PrizeCurrency", c.prizeCurrency)("Data", c.data);
            if (problem.empty() && c.name.empty()) problem = e + ".Name is required";
            out.dailyChallenges.push_back(std::move(c));
        }
    }
    if (problem.empty()) {
        const Json& events = ArrayAt(j, "special_events", where, problem);
        for (std::size_t k = 0; k < events.size() && problem.empty(); ++k) {
            const std::string e = where + ".special_events[" + std::to_string(k) + "]";
            // Special events are rebuilt as JSON rather than kept in a struct. ordered_json keeps
            // insertion order, so the keys come out in the order written here, each present even
            // when the operator left it out, and keys not read here are dropped.
            Json event = Json::object();
            bool disabled = false;
            std::string name, title;
            Reader(events[k], e, problem)("IsDisabled", disabled)("Name", name)("Title", title);
            event["IsDisabled"] = disabled;
            event["Name"] = name;
            event["Title"] = title;
            event["Chapters"] = Json::array();
            const Json& chapters = ArrayAt(events[k], "Chapters", e, problem);
            for (std::size_t c = 0; c < chapters.size() && problem.empty(); ++c) {
                const std::string ce = e + ".Chapters[" + std::to_string(c) + "]";
                std::string chapterName;
                std::int64_t openDay = 0;
                Reader(chapters[c], ce, problem)("Name", chapterName)("OpenDay", openDay);
                Json chapter = {{"Name", chapterName}, {"Levels", Json::array()}, {"OpenDay", openDay}};
                const Json& levels = ArrayAt(chapters[c], "Levels", ce, problem);
                for (std::size_t l = 0; l < levels.size() && problem.empty(); ++l) {
                    const std::string le = ce + ".Levels[" + std::to_string(l) + "]";
                    std::string levelName, strData;
                    // Starts as an empty object, so a level with neither StrData nor Data travels
                    // as "{}". When both are given StrData wins, though Data must still be an
                    // object.
                    Json data = Json::object();
                    Reader(levels[l], le, problem)("Name", levelName)("StrData", strData)("Data", data);
                    // An operator may write the level's data as JSON; it travels as text.
                    if (strData.empty()) strData = data.dump();
                    chapter["Levels"].push_back({{"Name", levelName}, {"StrData", strData}});
                }
                event["Chapters"].push_back(std::move(chapter));
            }
            out.specialEvents.push_back(std::move(event));
        }
    }
    return problem.empty();
}

}  // namespace

std::variant<Catalogue, std::string> Catalogue::Parse(std::string_view text) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return std::string("the catalogue is not JSON");
    if (!root.is_object()) return std::string("the catalogue is not a JSON object of catalogues by name");
    Catalogue catalogue;
    for (const auto& [name, data] : root.items()) {
        std::string problem;
        // The entry is created before it is filled; returning on a problem drops the local
        // catalogue with it, so no partial one gets out.
        if (!ReadCatalogue(data, name, catalogue.catalogues_[name], problem)) return problem;
    }
    return catalogue;
}

std::variant<Catalogue, std::string> Catalogue::Load(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form of exists reports trouble through its result rather than by throwing.
    if (file.empty() || !std::filesystem::exists(file, ec)) return Catalogue{};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The copy above works on the stream's buffer, so `in` still has the state it got on opening:
    // a file that could not be opened has failed without reaching its end, and stops here.
    if (!in.good() && !in.eof()) return "cannot read " + file.string();
    auto parsed = Parse(text.str());
    // Puts the file in front of the path inside it, as in "catalogue.json: shop.offers is not a
    // list".
    if (auto* problem = std::get_if<std::string>(&parsed)) return file.string() + ": " + *problem;
    return parsed;
}

// The reference points into this Catalogue, or to a static empty value for an unknown name, so
// callers need no null test but must not outlive the object.
const CatalogueData& Catalogue::Get(std::string_view name) const {
    static const CatalogueData empty;
    auto it = catalogues_.find(name);
    return it == catalogues_.end() ? empty : it->second;
}

}  // namespace server
