#pragma once
// What players can send each other during an online match: nine emojis and five short
// messages. On the wire a choice travels as its name ("Wink", "GoodGame"); these are the
// names, their order and the scene's definitions (an emoji's picture, a message's text).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Picture.h"

enum class EmojisEnum { Wink, Angry, Laugh, BigSmile, Exactly, Augh, Sleepy, Kiss, Cry };
enum class MessagesEnum { Excelent, GoodGame, Laughing, Waiting, ComeOn };

inline constexpr std::array<std::string_view, 9> EmojiNames = {"Wink",    "Angry",  "Laugh", "BigSmile", "Exactly",
                                                               "Augh",    "Sleepy", "Kiss",  "Cry"};
inline constexpr std::array<std::string_view, 5> MessageNames = {"Excelent", "GoodGame", "Laughing", "Waiting",
                                                                 "ComeOn"};

std::string_view NameOf(EmojisEnum emoji);
std::string_view NameOf(MessagesEnum message);
// The value of that name; none for a name that is not one (compared exactly).
std::optional<EmojisEnum> EmojiFromName(std::string_view name);
std::optional<MessagesEnum> MessageFromName(std::string_view name);

struct EmojisDefinition {
    engine::ui::Picture Sprite;
    EmojisEnum Icon = EmojisEnum::Wink;
};

struct MessagesDefinition {
    std::string Text;  // Arabic, logical order
    MessagesEnum Icon = MessagesEnum::Excelent;
};

// The game's set: every emoji with its picture, every message with its text, in order.
std::vector<EmojisDefinition> DefaultEmojisDefinitions();
std::vector<MessagesDefinition> DefaultMessagesDefinitions();
