#pragma once
// One answer button of the quiz screen: raises OnPicked when pressed (the quiz listens,
// judges and colours), and slides in when a question is drawn.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class QuestionOptionScript : public engine::Component, public engine::Inspectable {
public:
    static constexpr const char* EntranceClip = "SlideLeft";
    // How an answer taken away by the fifty-fifty help leaves: it fades and shrinks.
    static constexpr const char* RemoveClip = "Vanish";

    engine::Handle<engine::ui::Text> Text;
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::ClipPlayer> Animation;
    bool isCorrectAnswer = false;
    // Taken away by the fifty-fifty help for this question: the entrance leaves it hidden.
    bool removedByHelp = false;

    // Raised when the player presses this option.
    engine::Event<QuestionOptionScript&> OnPicked;

    void onClick();
    void setColor(engine::ui::Color color);
    void setColor(engine::ui::Color color, engine::ui::Color textColor);
    // The background is the button itself, so a hidden option can be neither seen nor pressed.
    void hide();
    // Back at full size and opacity, whatever a clip left it at.
    void show();
    // Taken away by the fifty-fifty help: no longer pressable, it fades and shrinks, then
    // hides (at once when it is not on screen or has no animation player).
    void remove();
    void Play();
    bool IsShown() const;

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;

private:
    engine::ScopedConnection click_;
    engine::ScopedConnection removed_;
};
