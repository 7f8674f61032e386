#pragma once
// Named values a component shows to whoever inspects the scene (the automation driver's
// "get NAME FIELD"). A component that tests need to see into derives from it beside
// engine::Component and answers the fields it knows, e.g. an answer option's
// "isCorrectAnswer". It lives in the engine core so widgets need not know the driver.
#include <optional>
#include <string_view>

#include "platform/Json.h"

namespace engine {

class Inspectable {
public:
    virtual ~Inspectable() = default;
    // The field's value, or nullopt when this component has no such field.
    virtual std::optional<platform::Json> Field(std::string_view name) const = 0;
};

}  // namespace engine
