#pragma once
// Lets the automation driver read named values of a component ("get NAME FIELD"). A game
// component that tests need to see into derives from it beside engine::Component and
// answers the fields it knows, e.g. an answer option's "isCorrectAnswer".
#include <optional>
#include <string_view>

#include "platform/Json.h"

namespace engine::automation {

class Inspectable {
public:
    virtual ~Inspectable() = default;
    // The field's value, or nullopt when this component has no such field.
    virtual std::optional<platform::Json> Field(std::string_view name) const = 0;
};

}  // namespace engine::automation
