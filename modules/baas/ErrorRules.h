#pragma once
// An endpoint's own error codes on top of the common ones: the first rule whose code
// (and, where given, parameter) matches a failed record sets its `Error`.
#include <optional>
#include <span>
#include <string_view>

#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct ErrorRule {
    std::string_view ErrorType;
    std::optional<std::string_view> ErrorParameter;  // any parameter when absent
    Tovaro::BaaS::Error Error;
};

inline void ApplyErrorRules(result& record, std::span<const ErrorRule> rules) {
    if (!record.isError) return;
    for (const auto& rule : rules) {
        if (record.ErrorType != rule.ErrorType) continue;
        if (rule.ErrorParameter && record.ErrorParameter != *rule.ErrorParameter) continue;
        record.Error = rule.Error;
        return;
    }
}

}  // namespace Tovaro::BaaS
