#pragma once
// What the map knows of each castle: its name and story, and the form of its challenge
// (type, time, pass mark, questions). The records are data of the map scene, read from
// assets/map/castles.json once for the run.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/quiz/QuizMode.h"
#include "platform/Expected.h"

enum class CastleTitleColor { Black = 0, White = 1 };

struct CastleInfo {
    std::string Title;
    std::string Description;
    CastleChallengeType ChallengeType = CastleChallengeType::Normal;
    int Time = 0;
    int Threshold = 0;
    int TotalQuestions = 10;
    CastleTitleColor TextColor = CastleTitleColor::White;
    friend bool operator==(const CastleInfo&, const CastleInfo&) = default;
};

class CastleInfos {
public:
    CastleInfos() = delete;
    // The game's own file of castle records.
    static std::filesystem::path DefaultFile();
    // Every record of the text, in order; an error names the record and the field at fault.
    static platform::Expected<std::vector<CastleInfo>> Parse(std::string_view text);
    static platform::Expected<std::vector<CastleInfo>> Read(const std::filesystem::path& file);
};
