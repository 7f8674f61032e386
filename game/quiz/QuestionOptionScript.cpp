/*
 * Turns a button press into OnPicked and moves one answer between shown, vanishing and hidden. The
 * removedByHelp flag links the steps: remove sets it, onClick refuses presses while it is up, and
 * the end of the vanish clip hides the option only if it still stands. The quiz clears it for each
 * new question.
 */
#include "game/quiz/QuestionOptionScript.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"

void QuestionOptionScript::Awake() {
    if (!Text) {
        // Children are searched in order and the first text found wins; a text that is already
        // linked is kept.
        for (std::size_t i = 0; i < Owner().ChildCount() && !Text; ++i)
            Text = engine::Handle<engine::ui::Text>(Owner().Child(i)->GetComponentInChildren<engine::ui::Text>(true));
    }
    if (!Image) Image = engine::Handle<engine::ui::Image>(GetComponent<engine::ui::Image>());
    if (!Animation) Animation = engine::Handle<engine::ui::ClipPlayer>(GetComponent<engine::ui::ClipPlayer>());
    if (auto* button = GetComponent<engine::ui::Button>()) click_ = button->OnClick.Add([this] { onClick(); });
    if (Animation)
        removed_ = Animation->OnFinished.Add([this](const std::string& clip) {
            // The flag is checked again at the clip's end, because the option may have been given
            // back in the meantime.
            if (clip == RemoveClip && removedByHelp && IsShown()) hide();
        });
}

// A taken answer is still on screen while it vanishes; it can no longer be picked.
void QuestionOptionScript::onClick() {
    if (!removedByHelp) OnPicked.Invoke(*this);
}

void QuestionOptionScript::setColor(engine::ui::Color color) {
    if (Image) Image->SetColor(color);
}

void QuestionOptionScript::setColor(engine::ui::Color color, engine::ui::Color textColor) {
    setColor(color);
    if (Text) Text->SetColor(textColor);
}

void QuestionOptionScript::hide() {
    if (Text) Text->Owner().SetActive(false);
    if (Image) Image->Owner().SetActive(false);
}

void QuestionOptionScript::show() {
    // Brought back while still leaving (the match ended): the leaving stops here.
    if (Animation && Animation->IsPlaying(RemoveClip)) Animation->Stop();
    if (Text) Text->Owner().SetActive(true);
    if (Image) Image->Owner().SetActive(true);
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) rect->SetLocalScale({1, 1});
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(1);
}

void QuestionOptionScript::remove() {
    removedByHelp = true;
    // The flag is already up here, so an entrance still running skips this option. If the clip
    // cannot play, no finish would come to hide it, so it hides now.
    if (!IsShown() || !Animation || !Animation->Play(RemoveClip)) hide();
}

// A hidden parent also counts as not shown.
bool QuestionOptionScript::IsShown() const { return Owner().ActiveInHierarchy(); }

void QuestionOptionScript::Play() {
    if (Animation) Animation->Play(EntranceClip);
}

std::optional<platform::Json> QuestionOptionScript::Field(std::string_view name) const {
    if (name == "isCorrectAnswer") return platform::Json(isCorrectAnswer);
    if (name == "removedByHelp") return platform::Json(removedByHelp);
    return std::nullopt;
}
