/*
 * Converts call arguments to and from two parallel lists, type names and texts, where the same
 * index in both describes one argument. Packing 7 and "a" gives the types System.Int32,
 * System.String and the texts "7", "a"; unpacking checks each pair and gives up at the first bad
 * one, returning no partial list.
 */
#include "network/RPCArgument.h"

#include <charconv>

namespace NetworkHandler {

Tovaro::BaaS::ManualRPCParametersHolder PackArguments(std::span<const RPCArgument> arguments) {
    Tovaro::BaaS::ManualRPCParametersHolder holder;
    for (const auto& argument : arguments) {
        if (const auto* number = std::get_if<int32_t>(&argument)) {
            holder.Types.emplace_back(kInt32TypeName);
            holder.Values.push_back(std::to_string(*number));
        } else {
            holder.Types.emplace_back(kStringTypeName);
            holder.Values.push_back(std::get<std::string>(argument));
        }
    }
    return holder;
}

std::optional<std::vector<RPCArgument>> UnpackArguments(const Tovaro::BaaS::ManualRPCReceived& call,
                                                        std::string& problem) {
    // Must come first, since the loop below indexes both lists by the length of psv.
    if (call.psv.size() != call.pst.size()) {
        problem = std::to_string(call.psv.size()) + " values but " + std::to_string(call.pst.size()) + " types";
        return std::nullopt;
    }
    std::vector<RPCArgument> values;
    values.reserve(call.psv.size());
    for (std::size_t i = 0; i < call.psv.size(); ++i) {
        const std::string& text = call.psv[i];
        if (call.pst[i] == kStringTypeName) {
            values.emplace_back(text);
        } else if (call.pst[i] == kInt32TypeName) {
            int32_t number = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, number);
            // The whole text must be one number in range: "12x" leaves ptr short of end and
            // "3000000000" overflows int32_t, so both are refused.
            if (text.empty() || ec != std::errc{} || ptr != end) {
                problem = "value " + std::to_string(i) + " \"" + text + "\" is no " + std::string(kInt32TypeName);
                return std::nullopt;
            }
            values.emplace_back(number);
        } else {
            problem = "value " + std::to_string(i) + " has the unknown type \"" + call.pst[i] + "\"";
            return std::nullopt;
        }
    }
    return values;
}

}  // namespace NetworkHandler
