#pragma once
// The ordered form fields of one backend request, as the endpoint lists them. A field
// may be absent (it is then left out of the form); an empty text is still sent.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HttpClient.h"

namespace Tovaro::BaaS {

class Parameters {
public:
    using Item = std::pair<std::string, std::optional<std::string>>;

    // Adding a key that is already there replaces its value in place.
    Parameters& Add(std::string key, std::optional<std::string> value);
    Parameters& Add(std::string key, int32_t value);
    // How a boolean goes on the wire differs per endpoint; say it there.
    Parameters& Add(std::string key, bool value) = delete;

    const std::vector<Item>& Items() const { return items_; }
    // The value of a key, if present and not absent.
    std::optional<std::string> Get(std::string_view key) const;

    // The wire form: "a"="b" first, then every field that is not absent, in order.
    platform::FormFields ToForm() const;

private:
    std::vector<Item> items_;
};

}  // namespace Tovaro::BaaS
