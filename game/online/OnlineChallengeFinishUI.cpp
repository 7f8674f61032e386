/*
 * Shows the result of a finished online match. Show stores the result and Fill turns it into
 * cards, winner marks, the score against a known opponent and two coin counts that run one after
 * the other. Fill reads everything from Result, so that has to be stored before the screen is
 * enabled. One task handle drives both counts, so stopping it ends whichever is running.
 */
#include "game/online/OnlineChallengeFinishUI.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/online/FriendScoreboard.h"
#include "game/online/OnlineChallengePlayAgain.h"
#include "game/quiz/QuizManager.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSession.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

}  // namespace

void OnlineChallengeFinishUI::Show(OnlineMatchResult result) {
    Result = std::move(result);
    // An object that is already active gets no OnEnable, so it is filled directly; otherwise
    // activating it leads to Fill through OnEnable.
    if (Owner().ActiveInHierarchy()) Fill();
    else Owner().SetActive(true);
}

void OnlineChallengeFinishUI::OnEnable() { Fill(); }

void OnlineChallengeFinishUI::OnDestroy() { GameSession::Of(GetEngine()).CheckForGameReplayAnyWay = false; }

void OnlineChallengeFinishUI::FillCard(const engine::Handle<QuizProfile>& card, const std::string& name,
                                       const engine::ui::Picture& picture, const std::string& avatar) {
    auto* profile = card.Get();
    if (!profile) return;
    // The text widget shapes an Arabic name itself and leaves a Latin one as it is.
    if (auto* text = profile->Name.Get()) text->SetText(name);
    // A picture that is already loaded is used as it is; the address is loaded only without one.
    if (picture) {
        if (auto* image = profile->Image.Get()) image->SetPicture(picture).SetColor({255, 255, 255, 255});
    } else if (auto* game = GameManagerScript::Instance.Get()) {
        game->FillImageSpriteFromURL(profile->Image, avatar);
    }
}

void OnlineChallengeFinishUI::Fill() {
    QuizManager* quiz = QuizManager::Instance.Get();
    GameManagerScript* game = GameManagerScript::Instance.Get();
    if (!quiz || !game) return;
    const OnlineMatchResult& r = Result;
    quiz->StopQuizMusic();
    FillCard(FinishUIPlayerCard, r.PlayerName, r.PlayerPicture, r.PlayerAvatar);
    if (r.HasOpponent) FillCard(FinishUIOpponenetCard, r.OpponentName, r.OpponentPicture, r.OpponentAvatar);
    if (auto* again = PlayAgain.Get()) {
        // Handed over before the tie check, so the replay button's data is set for every outcome.
        again->Opponent = r.Opponent;
        again->VsSimulated = r.VsSimulated;
    }

    // A count still running from an earlier result would go on writing into the texts cleared
    // below.
    counter_.Stop();
    for (auto* text : {PlayerCoins.Get(), OpponentCoins.Get()})
        if (text) text->SetText("");
    const int c = r.correctAnswers, w = r.wrongAnswers;
    const int oc = r.opponentCorrectAnswers, ow = r.opponentWrongAnswers;
    // With 4 right answers each, this returns before the scoreboard is touched, so a tie changes
    // neither number.
    if (c == oc) {
        // A tie is not shown: straight home.
        Owner().SetActive(false);
        SceneLoader::GoToMainScene();
        return;
    }
    const bool won = c > oc;
    SetActive(PlayerWonMark, won);
    SetActive(OpponentWonMark, !won);
    SetActive(YouWonImage, won);
    SetActive(YouLostImage, !won);
    // A match from the map keeps no score: the null board skips the counting below and hides the
    // panel.
    auto* board = r.FromMap ? nullptr : Scoreboard.Get();
    // The score has to be open before a win or loss is counted; one opened at the match's start is
    // left as it is.
    if (board && !board->FriendScoreboardStorage) board->Open(r.Opponent.Id);
    constexpr engine::ui::Color white{255, 255, 255, 255};
    auto paint = [](const engine::Handle<engine::ui::Text>& text, engine::ui::Color color) {
        if (auto* t = text.Get()) t->SetColor(color);
    };
    if (won) {
        paint(OpponentCoins, quiz->wrongOptionsColor);
        paint(PlayerCoins, white);
        // The loser's wrong answers count first, then the winner's right ones. With 7 right
        // against an opponent's 3 wrong, the left side runs from -0 to -3 and then the right side
        // from +0 to +7.
        CountCoins(OpponentCoins, Left, ow, PlayerCoins, Right, c);
        if (auto* audio = AudioSourcesManager::Instance.Get(); audio && quiz->WinChallenge)
            audio->PlayMusic(quiz->WinChallenge, 1.0f, false);
        if (board) board->Won();
    } else {
        paint(OpponentCoins, white);
        paint(PlayerCoins, quiz->wrongOptionsColor);
        CountCoins(PlayerCoins, Right, w, OpponentCoins, Left, oc);
        if (board) board->Lost();
    }

    // Comes after Won or Lost, so the numbers shown include this match.
    SetActive(ScoreBoardPanel, board != nullptr);
    if (board) {
        if (auto* mine = PlayerScoreBoard.Get()) mine->SetText(std::to_string(board->Mine()));
        if (auto* theirs = OpponentScoreBoard.Get()) theirs->SetText(std::to_string(board->Opponent()));
    }
    if (!r.VsSimulated) game->CheckForGameReplayRequest();
}

// Chains the two counts: the second starts from the callback that the first calls at its end, and
// takes over counter_.
void OnlineChallengeFinishUI::CountCoins(engine::Handle<engine::ui::Text> first, std::string_view firstSide,
                                         int firstTo, engine::Handle<engine::ui::Text> second,
                                         std::string_view secondSide, int secondTo) {
    auto then = [this, second, secondSide, secondTo] {
        // The player's gold, once counted here, flies to the header's counter.
        auto fly = [second, secondSide] {
            auto* text = second.Get();
            auto* rect = text ? text->GetComponent<engine::ui::RectTransform>() : nullptr;
            // The right side is the local player's, so gold flies only after a win.
            if (rect && secondSide == Right) PermanentObjects::FlyGold(*rect);
        };
        counter_ = StartTask(AnimateCounter(SecondCounterDelay, secondSide, second, "+", 0, secondTo, fly));
    };
    counter_ = StartTask(AnimateCounter(FirstCounterDelay, firstSide, first, "-", 0, firstTo, then));
}

// Each step is shorter than the last: 0.35 s at 0, 0.1 s at 10, about nothing at 14. Beyond that
// the value is negative and AnimateCounter does not wait at all.
float OnlineChallengeFinishUI::StepWait(int v) { return 0.35f - 0.025f * static_cast<float>(v); }

engine::Task<> OnlineChallengeFinishUI::AnimateCounter(float delay, std::string_view position,
                                                       engine::Handle<engine::ui::Text> text, std::string prefix,
                                                       int from, int to, std::function<void()> then) {
    if (delay > 0) co_await engine::Wait(delay);
    // The end value is included, so a count to 0 still shows the prefix with 0, but without sound
    // or coin.
    for (int v = from; v <= to; ++v) {
        if (const float wait = StepWait(v); wait > 0) co_await engine::Wait(wait);
        // The text may have gone during the wait, so it is fetched again at each step. Returning
        // here also skips the callback, so the second count never starts.
        auto* t = text.Get();
        if (!t) co_return;
        t->SetText(prefix + std::to_string(v));
        if (v != 0) PlayCoin(*t, position, prefix == "+");
    }
    if (then) then();
}

// Added coins slide down on either side; removed ones slide towards the side they belong to. The
// sound plays even when the text has no effect player.
void OnlineChallengeFinishUI::PlayCoin(const engine::ui::Text& text, std::string_view position, bool adding) {
    if (auto* audio = AudioSourcesManager::Instance.Get()) audio->PlaySound(adding ? CoinAddSound : CoinRemoveSound, 1.0f);
    auto* effect = text.Owner().GetComponentInChildren<engine::ui::ClipPlayer>();
    if (!effect) return;
    if (adding) effect->Play(CoinSlideDown);
    else effect->Play(position == Right ? CoinSlideRight : CoinSlideLeft);
}

void OnlineChallengeFinishUI::PlayAgainOnClic() {
    if (auto* again = PlayAgain.Get()) again->PlayAgainOnClic();
}

void OnlineChallengeFinishUI::ShareOnFacebookOnClick() {
    // The icon is hidden before the screenshot is requested, and only when Facebook is connected;
    // otherwise it stays in place.
    if (auto* icon = ShareOnFacebookIcon.Get(); icon && GameManagerScript::IsConnectedToFacebook()) icon->SetActive(false);
    if (auto* game = GameManagerScript::Instance.Get()) game->ShareScreenShotOnFacebook();
}

void OnlineChallengeFinishUI::BackToHome() { SceneLoader::GoToMainScene(); }
