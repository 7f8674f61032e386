/*
 * Converts between the enums and the names they travel under, and builds the default definition
 * lists. Both directions depend on the name arrays keeping the order of the enumerators: NameOf
 * uses the value as an index, and FromName casts the index it finds back to the enum.
 */
#include "game/online/EmojisDefinitions.h"

#include <cstddef>

#include "game/online/OnlineArt.h"

namespace {

// "Laugh" is found at index 2 and becomes EmojisEnum::Laugh, the third enumerator. Reordering just
// the array or just the enum would pair names with the wrong values.
template <class Enum, std::size_t N>
std::optional<Enum> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<Enum>(i);
    return std::nullopt;
}

}  // namespace

std::string_view NameOf(EmojisEnum emoji) { return EmojiNames[static_cast<std::size_t>(emoji)]; }
std::string_view NameOf(MessagesEnum message) { return MessageNames[static_cast<std::size_t>(message)]; }
std::optional<EmojisEnum> EmojiFromName(std::string_view name) { return FromName<EmojisEnum>(EmojiNames, name); }
std::optional<MessagesEnum> MessageFromName(std::string_view name) { return FromName<MessagesEnum>(MessageNames, name); }

std::vector<EmojisDefinition> DefaultEmojisDefinitions() {
    std::vector<EmojisDefinition> all;
    // The index serves as both name position and enum value, so a new emoji needs an entry in
    // each.
    for (std::size_t i = 0; i < EmojiNames.size(); ++i)
        all.push_back({OnlineArt::Emoji(EmojiNames[i]), static_cast<EmojisEnum>(i)});
    return all;
}

std::vector<MessagesDefinition> DefaultMessagesDefinitions() {
    return {
        {"ممتاز!", MessagesEnum::Excelent},
        {"لعبة حلوة", MessagesEnum::GoodGame},
        {"هههههه", MessagesEnum::Laughing},
        {"أنا بانتظارك", MessagesEnum::Waiting},
        {"هيا أسرع!", MessagesEnum::ComeOn},
    };
}
