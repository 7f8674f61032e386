#pragma once
// The helps of a quiz screen (either, both or none): makes them usable again at the
// start of every match.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/quiz/QuestionHelpItem.h"

class QuestionHelpScript : public engine::Component {
public:
    engine::Handle<QuestionHelpFiftyFifty> FiftyFifty;
    engine::Handle<QuestionHelpChangeQuestion> ChangeQuestion;

    void resetQuizHelp();

protected:
    void Start() override;
    void OnDestroy() override { matchInitialize_.Disconnect(); }

private:
    engine::ScopedConnection matchInitialize_;
};
