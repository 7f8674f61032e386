#include "game/scenes/QuizScreen.h"

#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"
#include "game/quiz/FittedText.h"
#include "game/quiz/QuizFeedbackUI.h"
#include "game/quiz/QuestionBodyScript.h"
#include "game/quiz/QuestionHelpItem.h"
#include "game/quiz/QuestionHelpScript.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/ui/CostBadge.h"
#include "game/ui/FitWidth.h"
#include "game/ui/GameSounds.h"
#include "game/ui/HintUI.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace {

namespace ui = engine::ui;
namespace style = engine::ui::style;

// The layout is drawn for the area between the frame's header and footer (540 x 730)
// and scales with its parent's height, so it also fills a whole 540 x 960 screen. All
// measures are in units of that design height, top to bottom.
constexpr float kDesignHeight = 730;
constexpr float kHeaderTop = 8;
constexpr float kHeaderHeight = 88;
constexpr float kTimerTop = 104;
constexpr float kTimerHeight = 48;
constexpr float kQuestionTop = 160;
constexpr float kQuestionHeight = 206;
constexpr float kOptionsTop = 378;
constexpr float kOptionHeight = 60;
constexpr float kOptionGap = 10;
constexpr float kHelpsTop = 660;
constexpr float kHelpsHeight = 60;
constexpr int kMinFontSize = 18;
constexpr int kCaptionFontSize = 20;
constexpr int kRemainingFontSize = 26;

ui::RectTransform& Rect(engine::GameObject& o) {
    if (auto* r = o.GetComponent<ui::RectTransform>()) return *r;
    return o.AddComponent<ui::RectTransform>();
}

// A band across the parent between two heights of the design, margins at the sides.
ui::RectTransform& Band(engine::GameObject& o, float top, float height, float margin = style::kMargin,
                        float designHeight = kDesignHeight) {
    auto& r = Rect(o);
    r.SetAnchors({0, 1 - (top + height) / designHeight}, {1, 1 - top / designHeight}).SetPivot({0.5f, 1});
    r.SetOffsetMin({margin, 0});
    r.SetOffsetMax({-margin, 0});
    return r;
}

ui::Text& Label(engine::GameObject& parent, std::string name, std::string text, int size, ui::Color color,
                float left = 0, float bottom = 0, float right = 0, float top = 0) {
    auto& o = parent.CreateChild(std::move(name));
    Rect(o).Stretch(left, bottom, right, top);
    auto& t = o.AddComponent<ui::Text>(std::move(text), size, color);
    t.SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    return t;
}

// A counter card: a small caption over a big number, the number's object carrying the name.
ui::Text& Counter(engine::GameObject& header, const std::string& name, const std::string& caption, ui::Vec2 anchorMin,
                  ui::Vec2 anchorMax) {
    auto& card = header.CreateChild(name + "Card");
    auto& r = Rect(card);
    r.SetAnchors(anchorMin, anchorMax);
    r.SetOffsetMin({6, 0});
    r.SetOffsetMax({-6, 0});
    card.AddComponent<ui::Image>(style::kPanel, false).SetCornerRadius(style::kPanelRadius);
    auto& captionText = Label(card, name + "Caption", caption, kCaptionFontSize, style::kTextMuted);
    Rect(captionText.Owner()).SetAnchors({0, 0.6f}, {1, 1}).SetOffsetMin({8, 0}).SetOffsetMax({-8, -2});
    auto& number = Label(card, name, "0", style::kFontHeading, style::kGold);
    Rect(number.Owner()).SetAnchors({0, 0}, {1, 0.6f}).SetOffsetMin({8, 2}).SetOffsetMax({-8, 0});
    number.SetBold(true);
    return number;
}

ui::Button& PillButton(engine::GameObject& o, const std::string& caption, ui::Color color, ui::Color textColor,
                       int fontSize) {
    o.AddComponent<ui::Image>(color).SetCornerRadius(style::kButtonRadius);
    auto& button = o.AddComponent<ui::Button>();
    auto& text = Label(o, "Text", caption, fontSize, textColor, 16, 2, 16, 2);
    text.SetShaping(ui::Shaping::Always).SetWrap(true);
    return button;
}

}  // namespace

void QuizScreen::UseGameSounds(QuizManager& quiz) {
    quiz.QuizMusic = GameSounds::Get(GameSounds::QuizMusic);
    quiz.TimeSound = GameSounds::Get(GameSounds::Tick);
    quiz.CorrectAnswer = GameSounds::Get(GameSounds::Right);
    quiz.WrongAnswer = GameSounds::Get(GameSounds::Wrong);
    quiz.WinChallenge = GameSounds::Get(GameSounds::Win);
    quiz.OptionAudioClip = GameSounds::Get(GameSounds::OptionSlide);
    quiz.HelpActivatedAudioClip = GameSounds::Get(GameSounds::HelpActivated);
}

QuizScreenParts QuizScreen::Build(engine::GameObject& parent, const QuizScreenOptions& options) {
    QuizScreenParts parts;
    auto& root = parent.CreateChild("QuizScreen");
    Rect(root).Stretch();
    parts.root = &root;
    auto& screen = root.AddComponent<QuizScriptUI>();
    parts.screen = &screen;

    // The two counters.
    auto& header = root.CreateChild("Header");
    screen.HeaderTransform = engine::Handle<ui::RectTransform>(&Band(header, kHeaderTop, kHeaderHeight));
    // Arabic reads from the right: the record sits on the right, the running count on the left.
    screen.BestRecord = engine::Handle<ui::Text>(&Counter(header, "BestRecord", options.bestRecordCaption, {0.5f, 0}, {1, 1}));
    screen.CurrentScore =
        engine::Handle<ui::Text>(&Counter(header, "CurrentScore", options.currentScoreCaption, {0, 0}, {0.5f, 1}));

    // The time bar, filling from the right, and the seconds left in a badge at its left end.
    // The castle challenge moves the header, the bar and the badge by their own offsets.
    auto& timer = root.CreateChild("Timer");
    screen.TimerTransform = engine::Handle<ui::RectTransform>(&Band(timer, kTimerTop, kTimerHeight));
    auto& slider = timer.CreateChild("Slider");
    auto& sliderRect = Rect(slider);
    sliderRect.SetAnchors({0, 0.5f}, {1, 0.5f}).SetPivot({0.5f, 0.5f});
    sliderRect.SetOffsetMin({kTimerHeight + 12, -12});
    sliderRect.SetOffsetMax({0, 12});
    auto& bar = slider.AddComponent<ui::Bar>(style::kBarBack, style::kBarFill);
    bar.SetRange(0, 100);
    bar.SetFillFromRight(true);
    screen.Slider = engine::Handle<ui::Bar>(&bar);
    // A sibling of the bar, not its child: the castle challenge moves the two apart.
    auto& time = root.CreateChild("Time");
    const float timeMiddle = 1 - (kTimerTop + kTimerHeight / 2) / kDesignHeight;
    screen.TimeTransform = engine::Handle<ui::RectTransform>(
        &Rect(time).Place({0, timeMiddle}, {kTimerHeight, kTimerHeight}).SetPivot({0, 0.5f}).SetAnchoredPosition(
            {style::kMargin, 0}));
    auto& badge = time.AddComponent<ui::Image>(style::kPanel, false).SetCornerRadius(kTimerHeight / 2);
    time.AddComponent<ui::ClipPlayer>();
    auto& remaining = Label(time, "RemainingTime", "", kRemainingFontSize, style::kText);
    remaining.SetBold(true);
    screen.RemainingTime = engine::Handle<ui::Text>(&remaining);

    // The question.
    auto& body = root.CreateChild("questionBody");
    Band(body, kQuestionTop, kQuestionHeight);
    body.AddComponent<ui::Image>(style::kPanel, false).SetCornerRadius(style::kPanelRadius);
    // Right-aligned as Arabic paragraphs are; long questions take a smaller size.
    auto& question = Label(body, "Text", "", style::kFontHeading, style::kText, 18, 10, 18, 10);
    question.SetShaping(ui::Shaping::Always).SetLineSpacing(1.15f).SetWrap(true);
    question.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    question.Owner().AddComponent<FittedText>().MinSize = kMinFontSize;
    auto& bodyScript = body.AddComponent<QuestionBodyScript>();
    bodyScript.Text = engine::Handle<ui::Text>(&question);
    screen.questionBody = engine::Handle<QuestionBodyScript>(&bodyScript);

    std::array<engine::Handle<ui::Image>, 4> marks;
    // The four answers, in the order of the question's options, top to bottom.
    auto& list = root.CreateChild("options");
    constexpr float optionsHeight = 4 * kOptionHeight + 3 * kOptionGap;
    Band(list, kOptionsTop, optionsHeight);
    for (int i = 0; i < 4; ++i) {
        auto& o = list.CreateChild("Option" + std::to_string(i));
        // Pivot in the middle: an answer the fifty-fifty takes shrinks towards its centre.
        Band(o, static_cast<float>(i) * (kOptionHeight + kOptionGap), kOptionHeight, 0, optionsHeight)
            .SetPivot({0.5f, 0.5f});
        PillButton(o, "", style::kOption, style::kOptionText, style::kFontButton);
        auto* caption = o.FindChild("Text");
        Rect(*caption).Stretch(24, 2, 24, 2);
        caption->GetComponent<ui::Text>()->SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
        caption->AddComponent<FittedText>().MinSize = kMinFontSize;
        o.AddComponent<ui::ClipPlayer>(QuestionOptionScript::EntranceClip);
        auto& option = o.AddComponent<QuestionOptionScript>();
        option.Text = engine::Handle<ui::Text>(o.FindChild("Text")->GetComponent<ui::Text>());
        option.Image = engine::Handle<ui::Image>(o.GetComponent<ui::Image>());
        option.Animation = engine::Handle<ui::ClipPlayer>(o.GetComponent<ui::ClipPlayer>());
        screen.options[static_cast<std::size_t>(i)] = engine::Handle<QuestionOptionScript>(&option);
        // The tick or cross of an answered question, at the option's left end.
        auto& mark = Widgets::IconImage(o, "Option" + std::to_string(i) + "Mark", Icon::Check, {0, 0.5f}, kOptionHeight - 14, {8, 0});
        mark.Owner().GetComponent<ui::RectTransform>()->SetPivot({0, 0.5f});
        marks[static_cast<std::size_t>(i)] = engine::Handle<ui::Image>(&mark);
    }

    // The helps, side by side under the answers.
    auto& helpsObject = root.CreateChild("QuestionHelpScript");
    Band(helpsObject, kHelpsTop, kHelpsHeight);
    auto& helps = helpsObject.AddComponent<QuestionHelpScript>();
    parts.helps = &helps;
    auto helpButton = [&](const char* name, const char* caption, ui::Vec2 min, ui::Vec2 max) -> engine::GameObject& {
        auto& o = helpsObject.CreateChild(name);
        auto& r = Rect(o);
        r.SetAnchors(min, max);
        r.SetOffsetMin({6, 0});
        r.SetOffsetMax({-6, 0});
        PillButton(o, caption, style::kPrimary, style::kText, style::kFontBody);
        return o;
    };
    // Why a greyed-out help is off, said for a moment over the two counters (as the time-up
    // banner is), so that the answers and the time bar stay in sight while it shows.
    auto& hint = HintUI::Build(root, "HelpHint");
    Band(hint.Owner(), kHeaderTop, kHeaderHeight);
    // Each help: its icon, its uses left on the corner, and the shared hint.
    auto dress = [&](engine::GameObject& o, Icon icon, QuestionHelpItem& help) {
        auto& button = *o.GetComponent<ui::Button>();
        Widgets::AddIcon(button, icon, Widgets::IconPlace::Leading, 36);
        help.ItemButton = engine::Handle<ui::Button>(&button);
        help.Badge = engine::Handle<CostBadge>(&CostBadge::Attach(button));
        // The caption keeps clear of the badge on the button's left corner, on one line,
        // smaller where it must be.
        if (auto* caption = Widgets::Caption(o)) {
            if (auto* r = caption->GetComponent<ui::RectTransform>()) r->SetOffsetMin({44, r->OffsetMin().y});
            caption->SetWrap(false);
            FitWidth::Keep(*caption);
        }
        help.Hint = engine::Handle<HintUI>(&hint);
    };
    if (options.fiftyFifty) {
        auto& o = helpButton("FiftyFifty", FiftyFiftyCaption, {0.5f, 0}, {1, 1});
        auto& help = o.AddComponent<QuestionHelpFiftyFifty>();
        dress(o, Icon::FiftyFifty, help);
        helps.FiftyFifty = engine::Handle<QuestionHelpFiftyFifty>(&help);
    }
    if (options.changeQuestion) {
        auto& o = helpButton("ChangeQuestion", ChangeQuestionCaption, {0, 0}, {0.5f, 1});
        auto& help = o.AddComponent<QuestionHelpChangeQuestion>();
        dress(o, Icon::ChangeQuestion, help);
        helps.ChangeQuestion = engine::Handle<QuestionHelpChangeQuestion>(&help);
    }

    // Said over the counters and the time bar when the time runs out, with the right answer.
    auto& banner = Widgets::Panel(root, "TimeUp", palette::Warning);
    Band(banner, kHeaderTop, kTimerTop + kTimerHeight - kHeaderTop);
    banner.GetComponent<ui::Image>()->SetRaycastTarget(false);
    banner.AddComponent<ui::ClipPlayer>();
    auto& timeUp = Label(banner, "TimeUpText", QuizFeedbackUI::TimeUpText, style::kFontHeading - 2, palette::Text);
    timeUp.SetBold(true);
    Rect(timeUp.Owner()).SetAnchors({0, 0.45f}, {1, 1}).SetOffsetMin({12, 0}).SetOffsetMax({-12, -2});
    auto& rightAnswer = Label(banner, "RightAnswerText", "", style::kFontSmall, palette::Text);
    Rect(rightAnswer.Owner()).SetAnchors({0, 0}, {1, 0.5f}).SetOffsetMin({12, 4}).SetOffsetMax({-12, 0});
    rightAnswer.SetShaping(ui::Shaping::Always);
    // "+1" over the running score's card on a right answer.
    auto& pop = Label(header, "ScorePop", "+1", style::kFontTitle, palette::Money);
    pop.SetBold(true);
    Rect(pop.Owner()).Place({0, 0.5f}, {84, 60}, {24, -12}).SetPivot({0, 0.5f});
    pop.Owner().AddComponent<ui::ClipPlayer>();

    auto& feedback = root.AddComponent<QuizFeedbackUI>();
    feedback.Marks = marks;
    feedback.Slider = engine::Handle<ui::Bar>(&bar);
    feedback.TimeBadge = engine::Handle<ui::Image>(&badge);
    feedback.TimeUpBanner = banner.GetHandle();
    feedback.RightAnswerText = engine::Handle<ui::Text>(&rightAnswer);
    feedback.ScorePop = engine::Handle<ui::Text>(&pop);

    if (options.withQuizManager) {
        auto& quiz = root.AddComponent<QuizManager>();
        feedback.Quiz = engine::Handle<QuizManager>(&quiz);
        quiz.QuizScript = engine::Handle<QuizScriptUI>(&screen);
        quiz.defaultOptionsColor = style::kOption;
        quiz.defaultOptionsTextColor = style::kOptionText;
        quiz.wrongOptionsColor = style::kDanger;
        quiz.successOptionsColor = style::kSuccess;
        UseGameSounds(quiz);
        parts.quiz = &quiz;
    }
    return parts;
}
