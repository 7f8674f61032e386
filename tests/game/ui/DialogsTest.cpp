// The dialog service: fetching resets, chained setters, lent widgets, showing.
#include <string>

#include "engine/ui/RectTransform.h"
#include "game/ui/DisplayText.h"
#include "game/ui/FrameFixture.h"
#include "game/ui/Widgets.h"

namespace {

// Checks the dialog service by what its widgets hold after a chain of calls. A test fetches a
// dialog, chains setters and usually Show, then reads the same dialog through Info() or Confirm().
// Fetching is the step that resets: it drops texts, captions and handlers and sends lent widgets
// away, so whatever is to survive must be set after the last fetch. Caption turns a missing button
// or label into a marker text, which makes a comparison fail readably instead of following a null
// pointer.
std::string Caption(engine::ui::Button* button) {
    auto* t = button ? Widgets::Caption(button->Owner()) : nullptr;
    return t ? t->Logical() : "<no caption>";
}

}  // namespace

class DialogsTest : public FrameFixture {};

TEST_F(DialogsTest, BothDialogsStartHiddenAndShowWithTheirAnimationsAndDefaultCaptions) {
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(Confirm().IsShown());

    Dialogs().GetConfirmDialog().SetTitle("تأكيد").SetText("هل تريد المتابعة؟").Show();
    EXPECT_TRUE(Confirm().IsShown());
    // No frame has run since Show, so both animations must have been started by Show itself.
    EXPECT_TRUE(Confirm().Animation->IsPlaying("DialogsFadeIn"));
    EXPECT_TRUE(Confirm().ForeGroundAnimation->IsPlaying("Bounce"));
    EXPECT_EQ(Caption(Confirm().GreenButton.Get()), "حسناً");
    EXPECT_EQ(Caption(Confirm().RedButton.Get()), "إلغاء");

    Dialogs().GetInfoDialog().SetText("تم").Show();
    EXPECT_EQ(Caption(Info().Button.Get()), "حسناً");
    // The confirmation is still open from above, so HideAll has two dialogs to close here.
    Dialogs().HideAll();
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(Confirm().IsShown());
}

TEST_F(DialogsTest, BodyIsWrappedAtTwentyFiveCharactersButTitlesAndCaptionsAreNot) {
    const std::string text = "حدثت مشكلة أثناء مشاركة النتيجة على حسابك على الفيسبوك, يمكنك المحاولة مرة أخرى";
    // Has a space beyond its 25th character, where the body's wrapping would break it; a title
    // that went through the same splitting would differ from what was set.
    const std::string title = "عنوان طويل جداً لا يلتف أبداً مهما طال";
    auto& info = Dialogs().GetInfoDialog().SetTitle(title).SetText(text).SetButtonText("إعادة المحاولة مرة أخرى الآن");
    info.Show();
    EXPECT_EQ(Info().BodyText->Logical(), DisplayText::SplitIntoLines(text, 25));
    // Guards the line above: if the splitter returned the text unbroken, an unwrapped body would
    // pass that comparison too.
    EXPECT_NE(Info().BodyText->Logical().find('\n'), std::string::npos);
    EXPECT_EQ(Info().TitleText->Logical(), title);
    EXPECT_EQ(Caption(Info().Button.Get()), "إعادة المحاولة مرة أخرى الآن");

    // Another line length, and a short text that stays as it is.
    Dialogs().GetInfoDialog().SetText(text, 10);
    // Read without a Show in between: the text is wrapped when it is set, not when the dialog
    // opens.
    EXPECT_EQ(Info().BodyText->Logical(), DisplayText::SplitIntoLines(text, 10));
    Dialogs().GetInfoDialog().SetText("تمت العملية");
    EXPECT_EQ(Info().BodyText->Logical(), "تمت العملية");

    // Digits stay Western and vowel marks stay in the shaped body.
    Dialogs().GetInfoDialog().SetText("تمت إضافة 2 دنانير إلى رصيدكَ بنجاح").Show();
    // Shaping swaps Arabic letters for their presentation forms and reorders the line, so the
    // result is searched for the digit and the mark, which keep their own code points.
    const std::string shaped = Info().BodyText->Shaped();
    EXPECT_NE(shaped.find('2'), std::string::npos) << shaped;
    EXPECT_NE(shaped.find("\xd9\x8e"), std::string::npos) << "the fatha is kept: " << shaped;
}

TEST_F(DialogsTest, FetchingResetsTextsCaptionsAndHandlers) {
    int first = 0;
    Dialogs().GetInfoDialog().SetTitle("أ").SetText("ب").SetButtonText("ج").ButtonOnClick([&] { ++first; }).Show();
    // Fetching must undo this too, or a button switched off for one caller would stay dead for the
    // next.
    Info().Button->SetInteractable(false);

    auto& again = Dialogs().GetInfoDialog();
    // Checked before Show, which proves that the fetch alone empties the texts.
    EXPECT_EQ(Info().BodyText->Logical(), "");
    EXPECT_EQ(Info().TitleText->Logical(), "");
    EXPECT_TRUE(Info().Button->IsInteractable());
    again.Show();
    EXPECT_EQ(Caption(Info().Button.Get()), "حسناً");
    // No handler was added since the second fetch, so only the one the reset installs can close
    // the dialog; a surviving earlier handler would raise first to 1.
    Press(Info().Button.Get());
    EXPECT_FALSE(Info().IsShown()) << "the reset's own handler hides the dialog";
    EXPECT_EQ(first, 0) << "handlers of an earlier fetch are gone";
}

TEST_F(DialogsTest, ConfirmFetchedTwiceKeepsOnlyTheSecondCallersHandlers) {
    std::vector<std::string> ran;
    Dialogs().GetConfirmDialog().GreenButtonOnClick([&] { ran.push_back("green 1"); })
        .RedButtonOnClick([&] { ran.push_back("red 1"); }).Show();
    // Handlers added within one fetch pile up and run in order; only a new fetch clears them.
    Dialogs().GetConfirmDialog().SetGreenButtonText("حفظ").GreenButtonOnClick([&] { ran.push_back("green 2"); })
        .GreenButtonOnClick([&] { ran.push_back("green 2b"); }).Show();
    EXPECT_EQ(Caption(Confirm().GreenButton.Get()), "حفظ");
    EXPECT_EQ(Caption(Confirm().RedButton.Get()), "إلغاء");

    Press(Confirm().GreenButton.Get());
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_EQ(ran, (std::vector<std::string>{"green 2", "green 2b"}));

    ran.clear();
    Dialogs().GetConfirmDialog().RedButtonOnClick([&] { ran.push_back("red 3"); }).Show();
    Press(Confirm().RedButton.Get());
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_EQ(ran, (std::vector<std::string>{"red 3"}));
}

TEST_F(DialogsTest, ALentWidgetStretchesToTheDialogAndGoesBackToItsOwnerAtTheNextReset) {
    auto& owner = Engine().CreateObject("NameForm");
    auto& field = Widgets::Rect(owner, "NameInput");
    auto* rt = field.GetComponent<engine::ui::RectTransform>();
    // Both anchors sit on the parent's bottom edge, so the height is the difference of the
    // offsets, 70 - 12 = 58. Lending must keep that height but drop the side margins of 30 and 40
    // and the raised position.
    rt->SetAnchors({0, 0}, {1, 0}).SetOffsetMin({30, 12}).SetOffsetMax({-40, 70}).SetAnchoredPosition({5, 9});
    field.SetActive(false);
    Engine().Step(0);

    Dialogs().GetConfirmDialog().SetTitle("تغيير الاسم").AddChild(field).Show();
    EXPECT_EQ(field.Parent(), Confirm().Children.Get());
    EXPECT_TRUE(field.ActiveInHierarchy());
    EXPECT_EQ(rt->OffsetMin().x, 0);
    EXPECT_EQ(rt->OffsetMax().x, 0);
    EXPECT_EQ(rt->AnchoredPosition().y, 0);
    EXPECT_EQ(rt->OffsetMax().y - rt->OffsetMin().y, 58) << "its height is kept";

    // The widget's parent is now the dialog's own container. Recording that as its owner would
    // lose NameForm, and the reset below could not send the widget home.
    Confirm().AddChild(field);  // lent twice before the reset
    // Fetched only for its reset, which is what returns lent widgets; hiding the dialog is not
    // involved.
    Dialogs().GetConfirmDialog();
    EXPECT_EQ(field.Parent(), &owner);
    EXPECT_FALSE(field.ActiveSelf());
    EXPECT_TRUE(Confirm().ChildrenToParentsLU.empty());
    EXPECT_EQ(Confirm().Children->ChildCount(), 0u);
}

TEST_F(DialogsTest, ALentWidgetWhoseOwnerWasDestroyedIsDetachedAndDeactivated) {
    auto& owner = Engine().CreateObject("Card");
    auto& card = Widgets::Panel(owner, "ChallengerCard", engine::ui::style::kPanel);
    auto& rootless = Engine().CreateObject("Loose");  // a widget without a parent
    Engine().Step(0);
    // Handles, not references, because they can be asked later whether the object still exists.
    auto cardHandle = card.GetHandle();
    auto looseHandle = rootless.GetHandle();

    Dialogs().GetInfoDialog().AddChild(card).AddChild(rootless).Show();
    // The owner goes while its card hangs in the dialog, so the card outlives it and the reset
    // finds no parent to return it to.
    owner.Destroy();
    Engine().Step(0);
    ASSERT_TRUE(cardHandle) << "the card was in the dialog, not under its owner";

    Dialogs().GetInfoDialog();
    // A frame passes before the handles are asked again, so a widget that the reset had marked for
    // destruction would be noticed.
    Engine().Step(0);
    ASSERT_TRUE(cardHandle);
    ASSERT_TRUE(looseHandle);
    EXPECT_EQ(cardHandle->Parent(), nullptr);
    EXPECT_FALSE(cardHandle->ActiveSelf());
    EXPECT_EQ(looseHandle->Parent(), nullptr);
    EXPECT_FALSE(looseHandle->ActiveSelf());
    EXPECT_EQ(Info().Children->ChildCount(), 0u);
}

TEST_F(DialogsTest, OpeningPlaysTheDialogSoundUnlessSoundIsMuted) {
    auto& audio = *AudioSourcesManager::Instance;
    auto playing = [&] {
        int n = 0;
        for (auto& s : audio.SoundsSources)
            if (s && s->Source && s->Source->IsPlaying()) ++n;
        return n;
    };
    // Without channels the count would be 0 whatever happened, and the muted half would pass
    // without proving anything.
    ASSERT_FALSE(audio.SoundsSources.empty()) << "the dummy audio driver gives channels";
    ASSERT_TRUE(Dialogs().Clip);

    // The muted half comes first: its count of 0 shows that nothing was playing, so the 1 further
    // down belongs to the second opening.
    audio.SetSoundMute(true);
    Dialogs().GetInfoDialog().SetText("بصمت").Show();
    EXPECT_EQ(playing(), 0);
    Dialogs().HideAll();

    audio.SetSoundMute(false);
    Dialogs().GetInfoDialog().SetText("بصوت").Show();
    EXPECT_EQ(playing(), 1);
}
