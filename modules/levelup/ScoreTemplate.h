#pragma once
// How a kind of score is judged and where an attempt starts; scores are cloned from it.
#include <string>

namespace Tovaro::LevelUp {

class Score;

enum class ScoreType { HigherIsBetter = 0, LowerIsBetter = 1 };

class ScoreTemplate {
public:
    ScoreTemplate(ScoreType _Type, float _InitialValue) : type_(_Type), initialValue_(_InitialValue) {}

    ScoreType Type() const { return type_; }
    float InitialValue() const { return initialValue_; }

    // Reuses (with a warning) a registered score of that name, which keeps its own
    // template; either way the score's Temp starts at InitialValue.
    Score& Clone(const std::string& Name);

private:
    ScoreType type_;
    float initialValue_;
};

}  // namespace Tovaro::LevelUp
