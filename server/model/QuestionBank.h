#pragma once
// The Arabic question bank: every *.json file of a folder, each an array of questions,
// checked as a whole when the server starts so that a bad entry is named at once
// instead of reaching a player.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace server {

enum class Level { Easy, Medium, Hard };

struct Question {
    int id = 0;
    std::string text;
    std::vector<std::string> options;
    int correct = 0;
    Level level = Level::Easy;
    std::string category;
    std::string json;  // the reply object for this question, written once at load
};

struct BankProblems {
    std::vector<std::string> lines;  // "file: id N: problem"
};

class QuestionBank {
public:
    static std::variant<QuestionBank, BankProblems> Load(const std::filesystem::path& folder);
    // Builds from already parsed files (name, JSON text); the loader and tests share it.
    static std::variant<QuestionBank, BankProblems> FromTexts(
        const std::vector<std::pair<std::string, std::string>>& files);

    const std::vector<Question>& Questions() const { return questions_; }
    const Question* Find(int id) const;
    // Position of the question in Questions(); npos when there is none.
    std::size_t IndexOf(int id) const;
    std::size_t Size() const { return questions_.size(); }
    // Positions in Questions() of the level's questions, in bank order.
    const std::vector<std::size_t>& OfLevel(Level level) const { return ofLevel_[static_cast<int>(level)]; }
    // The level of the question at a position of Questions(), and where OfLevel lists it:
    // small tables beside the questions, for the picker's marks.
    Level LevelAt(std::size_t index) const { return static_cast<Level>(levelAt_[index]); }
    std::size_t PositionInLevel(std::size_t index) const { return positionInLevel_[index]; }

private:
    // Builds the look-ups once the questions are in.
    void Index();

    std::vector<Question> questions_;
    std::unordered_map<int, std::size_t> byId_;
    // Position by id - firstId_ when the ids span few enough numbers (the bank's do), else
    // empty and byId_ answers.
    int firstId_ = 0;
    std::vector<std::uint32_t> byDenseId_;
    std::array<std::vector<std::size_t>, 3> ofLevel_;
    std::vector<std::uint8_t> levelAt_;
    std::vector<std::uint32_t> positionInLevel_;
};

char LevelLetter(Level level);

}  // namespace server
