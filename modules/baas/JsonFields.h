#pragma once
// Reads the members of one JSON object into a record's fields by key. A missing or null
// key leaves the field as it is; a value of the wrong type is remembered as the reading's
// problem (the first one wins), so a reply of the wrong shape never reaches a caller.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modules/baas/Error.h"

namespace Tovaro::BaaS {

using Json = nlohmann::ordered_json;

class JsonFields;

// A record readable from a JSON object: it has a member `void Read(JsonFields&)`.
template <class T>
concept JsonRecord = requires(T& record, JsonFields& fields) { record.Read(fields); };

class JsonFields {
public:
    // `object` must outlive this reader; `path` names it in problem texts.
    explicit JsonFields(const Json& object, std::string path = {});

    template <class T>
    JsonFields& operator()(std::string_view key, T& out) {
        if (!problem_.empty()) return *this;
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return *this;
        ReadValue(*it, out, Where(key));
        return *this;
    }

    bool Ok() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }

private:
    const Json& object_;
    std::string path_;
    std::string problem_;

    std::string Where(std::string_view key) const;
    void Fail(const std::string& where, std::string_view expected, const Json& value);

    void ReadValue(const Json& v, bool& out, const std::string& where);
    void ReadValue(const Json& v, int32_t& out, const std::string& where);
    void ReadValue(const Json& v, float& out, const std::string& where);
    void ReadValue(const Json& v, std::string& out, const std::string& where);
    void ReadValue(const Json& v, Error& out, const std::string& where);
    // Any JSON value, kept as it is.
    void ReadValue(const Json& v, Json& out, const std::string& where);

    template <class T>
    void ReadValue(const Json& v, std::vector<T>& out, const std::string& where) {
        if (!v.is_array()) return Fail(where, "an array", v);
        std::vector<T> items(v.size());
        for (std::size_t i = 0; i < v.size() && problem_.empty(); ++i)
            ReadValue(v[i], items[i], where + "[" + std::to_string(i) + "]");
        if (problem_.empty()) out = std::move(items);
    }

    template <JsonRecord T>
    void ReadValue(const Json& v, T& out, const std::string& where) {
        if (!v.is_object()) return Fail(where, "an object", v);
        JsonFields nested(v, where);
        out.Read(nested);
        if (!nested.Ok()) problem_ = nested.Problem();
    }
};

}  // namespace Tovaro::BaaS
