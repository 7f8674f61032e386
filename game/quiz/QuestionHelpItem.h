#pragma once
// Base of the quiz screen's help buttons: usable once per match, and off between the
// player's answer and the next question. Its badge shows the uses left; a tap on the
// greyed-out button says why it is off.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Button.h"
#include "game/ui/CostBadge.h"
#include "game/ui/HintUI.h"

class QuestionOptionScript;

class QuestionHelpItem : public engine::Component, public engine::Inspectable {
public:
    bool isEnabled = true;
    bool canUse = true;
    engine::Handle<engine::ui::Button> ItemButton;
    // The uses left on the button's corner, and where the reason for an off button shows
    // (both optional).
    engine::Handle<CostBadge> Badge;
    engine::Handle<HintUI> Hint;

    static constexpr const char* UsedText = "تُستخدم كل مساعدة مرة واحدة في المباراة";
    static constexpr const char* NextQuestionText = "تعود المساعدة مع السؤال التالي";

    void SetEnabled(bool val);
    void SetCanUse(bool val);
    void OnHelpDisabled();
    void OnHelpEnabled();
    void temproraryDeactivate(QuestionOptionScript& option);
    void temproraryReactivate(int order);
    // What a tap on the greyed-out button says.
    std::string WhyOff() const;
    // The button's action.
    virtual void apply() = 0;

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Both helps start the same way: used up for this match, and the help sound.
    void Consume();

private:
    engine::ScopedConnection click_;
    engine::ScopedConnection refused_;
    engine::ScopedConnection affordable_;
    engine::ScopedConnection answer_;
    engine::ScopedConnection newQuestion_;
    engine::ScopedConnection timeUp_;
};

class QuestionHelpFiftyFifty : public QuestionHelpItem {
public:
    void apply() override;
    void restoreHiddenOptoins(int order);

protected:
    void OnDestroy() override;

private:
    engine::Connection restoreOnNewQuestion_;
    engine::Connection restoreOnGameEnd_;
};

class QuestionHelpChangeQuestion : public QuestionHelpItem {
public:
    void apply() override;
};
