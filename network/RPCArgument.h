#pragma once
// The values a remote call carries, and how they travel: each one as a type name and a
// text. Two types are the whole vocabulary: whole numbers and strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "modules/baas/NetworkRecords.h"

namespace NetworkHandler {

using RPCArgument = std::variant<int32_t, std::string>;

inline constexpr std::string_view kInt32TypeName = "System.Int32";
inline constexpr std::string_view kStringTypeName = "System.String";

// The "Params" holder of an outgoing call, the arguments in order.
Tovaro::BaaS::ManualRPCParametersHolder PackArguments(std::span<const RPCArgument> arguments);

// The values of an incoming call; nullopt (with `problem` set) when the lists differ in
// length, a type is unknown or a text does not convert to its type.
std::optional<std::vector<RPCArgument>> UnpackArguments(const Tovaro::BaaS::ManualRPCReceived& call,
                                                        std::string& problem);

}  // namespace NetworkHandler
