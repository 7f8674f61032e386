/*
 * Runs the two quiz helps, one that takes away wrong answers and one that swaps the question,
 * together with the button rules they share. Two flags drive everything: canUse falls once a help
 * is spent, while isEnabled also falls between an answer or a time-out and the next question. Quiz
 * events change the flags through SetEnabled and SetCanUse, which redraw the badge and button.
 * Each apply checks both flags, calls Consume, and only then acts on the quiz.
 */
#include "game/quiz/QuestionHelpItem.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/quiz/QuizManager.h"
#include "game/ui/AudioSourcesManager.h"
#include "platform/Log.h"

void QuestionHelpItem::Awake() {
    if (!ItemButton) ItemButton = engine::Handle<engine::ui::Button>(GetComponent<engine::ui::Button>());
    if (ItemButton) click_ = ItemButton->OnClick.Add([this] { apply(); });
    // Connected apart from OnClick: presses on the switched-off button arrive here and only
    // produce the hint text, never apply.
    if (ItemButton)
        refused_ = ItemButton->OnDisabledClick.Add([this] {
            if (auto* hint = Hint.Get()) hint->Say(WhyOff());
        });
}

void QuestionHelpItem::Start() {
    if (auto* badge = Badge.Get()) {
        // A badge that runs out or comes back switches the button with it.
        affordable_ = badge->OnAffordableChanged.Add([this](bool) {
            // The flag passed in is ignored because OnHelpEnabled asks the badge itself. The
            // isEnabled test keeps a badge change from lighting the button after an answer or once
            // the help is spent.
            if (isEnabled) OnHelpEnabled();
        });
        badge->ShowRemaining(canUse ? 1 : 0);
    }
    QuizManager* quiz = QuizManager::Instance.Get();
    if (!quiz) {
        platform::Log::Warning("QuestionHelpItem: no quiz in this scene, the help stays idle");
        return;
    }
    answer_ = quiz->OnAnswerChoose.Add([this](QuestionOptionScript& option) { temproraryDeactivate(option); });
    newQuestion_ = quiz->OnNewQuestionShow.Add([this](int order) { temproraryReactivate(order); });
    // A time-out ends the question as an answer does: no help until the next one.
    timeUp_ = quiz->OnTimeIsUp.Add([this] {
        if (canUse) SetEnabled(false);
    });
}

void QuestionHelpItem::OnDestroy() {
    answer_.Disconnect();
    newQuestion_.Disconnect();
    timeUp_.Disconnect();
    click_.Disconnect();
    refused_.Disconnect();
    affordable_.Disconnect();
}

void QuestionHelpItem::SetEnabled(bool val) {
    isEnabled = val;
    if (val) OnHelpEnabled();
    else OnHelpDisabled();
}

void QuestionHelpItem::SetCanUse(bool val) {
    // canUse has to change first, since SetEnabled redraws the badge from it: after false the
    // badge shows 0, not 1.
    canUse = val;
    SetEnabled(val);
}

void QuestionHelpItem::OnHelpDisabled() {
    if (auto* badge = Badge.Get()) badge->ShowRemaining(canUse ? 1 : 0);
    if (ItemButton) ItemButton->SetInteractable(false);
}

void QuestionHelpItem::OnHelpEnabled() {
    auto* badge = Badge.Get();
    if (badge) badge->ShowRemaining(canUse ? 1 : 0);
    // Being enabled is not enough for a press: a badge that cannot be afforded keeps the button
    // off while isEnabled stays true. Without a badge there is no such limit.
    if (ItemButton) ItemButton->SetInteractable(!badge || badge->Affordable());
}

std::string QuestionHelpItem::WhyOff() const {
    // The lasting reason comes first. A spent help is also disabled, so testing in another order
    // could promise it back with the next question.
    if (!canUse) return UsedText;
    if (const auto* badge = Badge.Get(); badge && !badge->Affordable()) return badge->WhyNotAffordable();
    return NextQuestionText;
}

void QuestionHelpItem::temproraryDeactivate(QuestionOptionScript&) {
    if (canUse) SetEnabled(false);
}

void QuestionHelpItem::temproraryReactivate(int) {
    // A spent help fails the canUse test, so new questions leave it off until the match is reset.
    if (canUse && !isEnabled) SetEnabled(true);
}

void QuestionHelpItem::Consume() {
    SetCanUse(false);
    QuizManager* quiz = QuizManager::Instance.Get();
    if (auto* audio = AudioSourcesManager::Instance.Get(); audio && quiz)
        audio->PlaySound(quiz->HelpActivatedAudioClip, 0.6f);
}

std::optional<platform::Json> QuestionHelpItem::Field(std::string_view name) const {
    if (name == "isEnabled") return platform::Json(isEnabled);
    if (name == "canUse") return platform::Json(canUse);
    return std::nullopt;
}

void QuestionHelpFiftyFifty::apply() {
    // The button is off whenever the help may not be used; code that calls apply
    // directly gets the same rule.
    QuizManager* quiz = QuizManager::Instance.Get();
    QuizScriptUI* ui = QuizScriptUI::Instance.Get();
    if (!isEnabled || !canUse || !quiz || !ui) return;
    Consume();

    const int count = static_cast<int>(ui->options.size());
    const std::size_t answers = QuizManager::CurrentQuestion().Options.size();
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        auto* option = ui->options[static_cast<std::size_t>(i)].Get();
        // Slots beyond the question's own answers are empty and do not count as wrong ones. With
        // answers in slots 0 to 2 and the right one in slot 0, wrong is 2.
        if (option && !option->isCorrectAnswer && static_cast<std::size_t>(i) < answers) ++wrong;
    }
    // Two when there are two to take; a question with fewer wrong answers loses what it has.
    const int toHide = wrong < 2 ? wrong : 2;
    std::vector<int> hidden;
    auto& random = GetEngine().Rng();
    // Draws slots at random and rejects unfit or repeated ones. The loop can end because toHide
    // never exceeds the number of slots that passed this same test above.
    while (static_cast<int>(hidden.size()) < toHide) {
        const int i = random.Range(0, count);
        auto* option = ui->options[static_cast<std::size_t>(i)].Get();
        if (!option || option->isCorrectAnswer || static_cast<std::size_t>(i) >= answers) continue;
        if (std::find(hidden.begin(), hidden.end(), i) != hidden.end()) continue;
        hidden.push_back(i);
        option->remove();
    }

    // Connected only after a use, so the options are restored once, by whichever of the two events
    // comes first.
    restoreOnNewQuestion_ = quiz->OnNewQuestionShow.Add([this](int order) { restoreHiddenOptoins(order); }, *this);
    restoreOnGameEnd_ = quiz->OnGameEnd.Add([this](int order) { restoreHiddenOptoins(order); }, *this);
}

void QuestionHelpFiftyFifty::restoreHiddenOptoins(int) {
    // Both connections go together; the one left over would otherwise restore the options a second
    // time.
    restoreOnNewQuestion_.Disconnect();
    restoreOnGameEnd_.Disconnect();
    QuizScriptUI* ui = QuizScriptUI::Instance.Get();
    if (!ui) return;
    for (auto& option : ui->options) {
        if (!option) continue;
        option->removedByHelp = false;
        option->show();
    }
}

void QuestionHelpChangeQuestion::apply() {
    QuizManager* quiz = QuizManager::Instance.Get();
    if (!isEnabled || !canUse || !quiz) return;
    // Spent before the new question is drawn: ShowQuestion raises OnNewQuestionShow, and canUse
    // must already be false by then.
    Consume();
    // Online both players must stay on the same count, so the replacement takes the
    // replaced question's number; alone it counts as a question of its own.
    if (QuizManager::Mode() == QuizMode::OnlineChallange) --quiz->QuestionOrder;
    // Adds one to QuestionOrder when it draws. Replacing question 4 online goes 4, 3, 4; in the
    // other modes the new one becomes 5.
    quiz->ShowQuestion();
}

void QuestionHelpFiftyFifty::OnDestroy() {
    restoreOnNewQuestion_.Disconnect();
    restoreOnGameEnd_.Disconnect();
    // The base drops the click, badge and quiz connections, so this override has to call it.
    QuestionHelpItem::OnDestroy();
}
