/*
 * Keeps a request's fields in insertion order in items_ and turns them into the form that is sent.
 * Add searches items_ for the key first, so a key occurs once and a replaced value keeps its
 * place.
 */
#include "modules/baas/Parameters.h"

#include <algorithm>

namespace Tovaro::BaaS {

Parameters& Parameters::Add(std::string key, std::optional<std::string> value) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.first == key; });
    if (it != items_.end())
        it->second = std::move(value);
    else
        items_.emplace_back(std::move(key), std::move(value));
    return *this;
}

Parameters& Parameters::Add(std::string key, int32_t value) {
    return Add(std::move(key), std::optional<std::string>(std::to_string(value)));
}

// A key that was never added and one added without a value both give nullopt.
std::optional<std::string> Parameters::Get(std::string_view key) const {
    for (const auto& [k, v] : items_)
        if (k == key) return v;
    return std::nullopt;
}

platform::FormFields Parameters::ToForm() const {
    platform::FormFields form;
    form.reserve(items_.size() + 1);
    // The backend's scripts expect this marker as the first field of every post.
    form.emplace_back("a", "b");
    for (const auto& [key, value] : items_)
        if (value) form.emplace_back(key, *value);
    return form;
}

}  // namespace Tovaro::BaaS
