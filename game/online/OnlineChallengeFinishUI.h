#pragma once
// The result screen of an online match: both players' cards with the winner's mark, the
// gold each side won or lost counted up with coin sounds and effects, the "you won" or
// "you lost" banner, and, for a match against a friend or a known opponent, the
// head-to-head score. Its buttons play again, share the result or go home. A tie is not
// shown at all: the player goes straight back to the main scene.
//
// It shows one OnlineMatchResult: Show(result) stores it and enables the screen, which
// fills itself when it is enabled.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "game/online/OnlineMatchResult.h"
#include "game/quiz/QuizProfile.h"

class FriendScoreboard;
class OnlineChallengePlayAgain;

class OnlineChallengeFinishUI : public engine::Component {
public:
    // Sides of the coin effects, as the counters' positions on the screen.
    static constexpr std::string_view Right = "Right";
    static constexpr std::string_view Left = "Left";
    // The coin effects a counter plays with each step.
    static constexpr std::string_view CoinSlideDown = "CoinSlideDown";
    static constexpr std::string_view CoinSlideRight = "CoinSlideRight";
    static constexpr std::string_view CoinSlideLeft = "CoinSlideLeft";
    // Delays before the first and the second counter start.
    static constexpr float FirstCounterDelay = 1.5f;
    static constexpr float SecondCounterDelay = 0.4f;

    engine::Handle<QuizProfile> FinishUIPlayerCard;
    engine::Handle<QuizProfile> FinishUIOpponenetCard;
    engine::Handle<engine::GameObject> PlayerWonMark;
    engine::Handle<engine::GameObject> OpponentWonMark;
    // Each counter's coin effect is the clip player found on or below its text.
    engine::Handle<engine::ui::Text> PlayerCoins;
    engine::Handle<engine::ui::Text> OpponentCoins;
    engine::Handle<engine::GameObject> YouWonImage;
    engine::Handle<engine::GameObject> YouLostImage;
    engine::Handle<engine::GameObject> ScoreBoardPanel;
    engine::Handle<engine::ui::Text> PlayerScoreBoard;
    engine::Handle<engine::ui::Text> OpponentScoreBoard;
    engine::Handle<engine::GameObject> ShareOnFacebookIcon;
    engine::AudioClipRef CoinAddSound;
    engine::AudioClipRef CoinRemoveSound;

    // The head-to-head score and the play-again flow this screen works with.
    engine::Handle<FriendScoreboard> Scoreboard;
    engine::Handle<OnlineChallengePlayAgain> PlayAgain;

    // What the screen shows the next time it is enabled.
    OnlineMatchResult Result;

    // Stores the result and enables the screen (filling it again when it is already on).
    void Show(OnlineMatchResult result);

    // The buttons.
    void PlayAgainOnClic();
    void ShareOnFacebookOnClick();
    void BackToHome();

    // Counts text from `from` to `to` with prefix, one step each 0.35 − 0.025 × v seconds
    // (no wait once that is not positive), with a coin sound and effect for each v ≠ 0;
    // then runs `then`.
    engine::Task<> AnimateCounter(float delay, std::string_view position, engine::Handle<engine::ui::Text> text,
                                  std::string prefix, int from, int to, std::function<void()> then);
    // The wait before step v of a counter.
    static float StepWait(int v);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Fill();
    void FillCard(const engine::Handle<QuizProfile>& card, const std::string& name, const engine::ui::Picture& picture,
                  const std::string& avatar);
    // Counts `first` down from 0 to firstTo, then `second` up from 0 to secondTo.
    void CountCoins(engine::Handle<engine::ui::Text> first, std::string_view firstSide, int firstTo,
                    engine::Handle<engine::ui::Text> second, std::string_view secondSide, int secondTo);
    void PlayCoin(const engine::ui::Text& text, std::string_view position, bool adding);

    engine::TaskHandle counter_;
};
