#pragma once
// Base of the quiz screen's help buttons: usable once per match, and off between the
// player's answer and the next question.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Button.h"

class QuestionOptionScript;

class QuestionHelpItem : public engine::Component, public engine::Inspectable {
public:
    bool isEnabled = true;
    bool canUse = true;
    engine::Handle<engine::ui::Button> ItemButton;

    void SetEnabled(bool val);
    void SetCanUse(bool val);
    void OnHelpDisabled();
    void OnHelpEnabled();
    void temproraryDeactivate(QuestionOptionScript& option);
    void temproraryReactivate(int order);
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
