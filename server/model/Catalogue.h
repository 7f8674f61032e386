#pragma once
// The catalogue services' data, which the operator configures in one JSON file in the
// data folder (catalogue.json; see docs/protocol.md for its form). No file means empty
// catalogues: no offers, odds tables, daily challenges or special events.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

struct CatalogueItem {
    std::string type = "item";  // "item" or "currency"
    std::string name;
    std::int64_t amount = 0;    // offers only
    double price = 0;           // offers only
    double weight = 1;          // odds tables only
};

struct CatalogueOffer {
    std::string name;
    std::string displayName;
    std::string type = "offer";  // "offer" or "free"
    double price = 0;
    std::vector<CatalogueItem> items;
    std::optional<std::int64_t> endsAt;  // Unix seconds; none: never ends
};

struct DailyChallenge {
    std::string name;
    std::string displayName;
    bool isVisible = true;
    std::int64_t prizeAmount = 0;
    std::string prizeCurrency;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

struct CatalogueData {
    std::vector<CatalogueOffer> offers;
    std::map<std::string, std::vector<CatalogueItem>, std::less<>> oddsTables;
    std::int64_t dailyIntervalSeconds = 86400;
    std::vector<DailyChallenge> dailyChallenges;
    nlohmann::ordered_json specialEvents = nlohmann::ordered_json::array();  // as the reply sends them
};

class Catalogue {
public:
    // Reads the file; a missing file is an empty catalogue, a malformed one an error text.
    static std::variant<Catalogue, std::string> Load(const std::filesystem::path& file);
    static std::variant<Catalogue, std::string> Parse(std::string_view text);

    // The named catalogue, or an empty one.
    const CatalogueData& Get(std::string_view name) const;

private:
    std::map<std::string, CatalogueData, std::less<>> catalogues_;
};

}  // namespace server
