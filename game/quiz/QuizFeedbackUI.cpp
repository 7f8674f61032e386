/*
 * Follows the quiz's events and adds marks, a score pop, a time-up banner and a countdown warning
 * to the screen. Start connects the handlers, an answer or a time-out shows its marks, and the
 * next question clears them. Update runs apart from those events: it ends the pop and compares the
 * clock with the limit on each frame.
 */
#include "game/quiz/QuizFeedbackUI.h"

#include "engine/GameObject.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/RectTransform.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/ui/Icons.h"
#include "game/ui/Palette.h"

namespace ui = engine::ui;

namespace {

constexpr float kPopSeconds = 0.9f;

}  // namespace

void QuizFeedbackUI::Awake() {
    // A short shake from side to side, back at rest at its end.
    ui::AnimationClip shake;
    shake.name = ShakeClip;
    shake.duration = 0.36f;
    // Each pair is a time and a sideways offset. The swings shrink, and the last key falls on the
    // clip's duration with offset 0, so the option ends where it began.
    shake.offsetX = {{0, 0}, {0.06f, -14}, {0.12f, 12}, {0.18f, -9}, {0.24f, 7}, {0.30f, -3}, {0.36f, 0}};
    ui::ClipLibrary::Register(std::move(shake));
    // Hides whatever the scene left visible before the first question.
    Clear();
}

void QuizFeedbackUI::Start() {
    if (!Quiz) Quiz = QuizManager::Instance;
    auto* quiz = Quiz.Get();
    if (!quiz) return;
    quiz->OnAnswerChoose.Add([this](QuestionOptionScript& picked) { OnAnswer(picked); }, *this);
    quiz->OnTimeIsUp.Add([this] { OnTimeUp(); }, *this);
    quiz->OnNewQuestionShow.Add([this](int) { Clear(); }, *this);
}

void QuizFeedbackUI::Clear() {
    for (auto& mark : Marks)
        if (auto* m = mark.Get()) m->Owner().SetActive(false);
    if (auto* banner = TimeUpBanner.Get()) banner->SetActive(false);
    if (auto* pop = ScorePop.Get()) pop->Owner().SetActive(false);
    popLeft_ = 0;
}

int QuizFeedbackUI::OptionIndex(const QuestionOptionScript& option) const {
    const auto* screen = QuizScriptUI::Instance.Get();
    if (!screen) return -1;
    for (std::size_t i = 0; i < screen->options.size(); ++i)
        if (screen->options[i].Get() == &option) return static_cast<int>(i);
    // Mark ignores -1, so an option that is not on the screen gets no picture.
    return -1;
}

void QuizFeedbackUI::Mark(int option, bool right) {
    if (option < 0 || option >= static_cast<int>(Marks.size())) return;
    auto* mark = Marks[static_cast<std::size_t>(option)].Get();
    if (!mark) return;
    const auto* rect = mark->GetComponent<engine::ui::RectTransform>();
    // The icon is drawn at the mark's own width, or at 64 when it has no rectangle.
    mark->SetPicture(Icons::Get(right ? Icon::Check : Icon::Cross, rect ? static_cast<int>(rect->SizeDelta().x) : 64));
    mark->Owner().SetActive(true);
}

void QuizFeedbackUI::OnAnswer(QuestionOptionScript& picked) {
    const auto* quiz = Quiz.Get();
    if (!quiz) return;
    const int index = OptionIndex(picked);
    // The right answer is ticked for either outcome; a wrong pick gets its cross and shake further
    // down.
    Mark(quiz->correctAnswer, true);
    if (picked.isCorrectAnswer) {
        if (auto* pop = ScorePop.Get()) {
            pop->Owner().SetActive(true);
            if (auto* clip = pop->GetComponent<ui::ClipPlayer>()) clip->Play("Pop");
            popLeft_ = kPopSeconds;
        }
        return;
    }
    Mark(index, false);
    if (picked.Animation) picked.Animation->Play(ShakeClip);
}

void QuizFeedbackUI::OnTimeUp() {
    const auto* quiz = Quiz.Get();
    if (!quiz) return;
    // The right answer is named and ticked; no option takes a colour.
    Mark(quiz->correctAnswer, true);
    if (auto* text = RightAnswerText.Get()) {
        const auto& options = QuizManager::CurrentQuestion().Options;
        const auto i = static_cast<std::size_t>(quiz->correctAnswer);
        // A negative correctAnswer becomes a huge index in the cast, so this one test covers both
        // ends and leaves the text empty.
        text->SetText(i < options.size() ? "الإجابة الصحيحة: " + options[i] : std::string());
    }
    if (auto* banner = TimeUpBanner.Get()) {
        banner->SetActive(true);
        if (auto* clip = banner->GetComponent<ui::ClipPlayer>()) clip->Play("Pop");
    }
}

void QuizFeedbackUI::Update(float dt) {
    // The subtraction happens inside the test. With 0.1 left and a dt of 0.2 the value turns
    // negative, the pop is hidden once, and later frames skip it.
    if (popLeft_ > 0 && (popLeft_ -= dt) <= 0)
        if (auto* pop = ScorePop.Get()) pop->Owner().SetActive(false);
    const auto* quiz = Quiz.Get();
    if (!quiz) return;
    // Red over the last seconds of a running question, back to gold for the next.
    const float left = quiz->CurrentTimeLimit() - quiz->timer;
    // With a limit of 20 the warning starts when timer reaches 15. An answer that stops the clock
    // ends it at once.
    const bool warning = quiz->timeInProgress && !quiz->isPaused && left <= WarningSeconds;
    // Only a change goes further; otherwise the pulse clip would be started anew on each frame.
    if (warning == warning_) return;
    warning_ = warning;
    if (auto* bar = Slider.Get()) bar->SetFillColor(warning ? palette::Warning : engine::ui::style::kBarFill);
    if (auto* badge = TimeBadge.Get()) badge->SetColor(warning ? palette::Warning : engine::ui::style::kPanel);
    if (warning)
        if (auto* clip = TimeBadge ? TimeBadge->GetComponent<ui::ClipPlayer>() : nullptr) clip->Play("Pulse");
    if (!warning)
        if (auto* clip = TimeBadge ? TimeBadge->GetComponent<ui::ClipPlayer>() : nullptr) clip->Stop();
}
