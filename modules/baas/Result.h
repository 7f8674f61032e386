#pragma once
// The base of every backend result record: whether the call failed and why. Every
// endpoint's record derives from it and reads its own keys after these five.
#include <string>
#include <string_view>

#include "modules/baas/Error.h"
#include "modules/baas/JsonFields.h"

namespace Tovaro::BaaS {

struct result {
    static constexpr std::string_view TypeName = "result";

    bool isError = false;
    Tovaro::BaaS::Error Error = Tovaro::BaaS::Error::Unkonw;
    std::string ErrorType;
    std::string ErrorDescription;
    std::string ErrorParameter;

    void Read(JsonFields& fields) {
        fields("isError", isError)("Error", Error)("ErrorType", ErrorType)(
            "ErrorDescription", ErrorDescription)("ErrorParameter", ErrorParameter);
    }
};

}  // namespace Tovaro::BaaS
