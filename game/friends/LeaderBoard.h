#pragma once
// The leaderboard panel: everybody's personal-challenge records, fetched from the backend
// 20 rows a page as the player scrolls towards the end of the list, shown by a recycling
// list view, with the player's own rank above it.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/Text.h"
#include "modules/baas/SocialRecords.h"

class LeaderBoard : public engine::Component {
public:
    // Rows asked for per page.
    static constexpr int PageSize = 20;
    // Retries of a connection or service error in a row.
    static constexpr int MaxRetries = 3;
    static constexpr double RetryDelay = 3;

    engine::Handle<engine::GameObject> LeaderBoardPanel;
    engine::Handle<engine::ui::RecyclingList> ListView;
    engine::Handle<engine::ui::Text> YourRankText;
    // Shown when the board has no rows at all.
    engine::Handle<engine::GameObject> NoRowsObject;
    int Page = 1;
    int Retry = 0;
    double LastReachedEndCallTime = 0;
    float LastReachedEndPassedHeight = 0;

    // Raised when the panel is closed (the scene goes home then).
    engine::Event<> OnPanelHidden;

    void ShowPanel();
    void HidePanel();
    void GetLeaderBoardList();
    engine::GameObject* OnGetItemByIndex(engine::ui::RecyclingList& listView, int index);
    void OnScrolled(engine::ui::Vec2 position);
    void OnPlayerLogin();

protected:
    void Start() override;

private:
    void OnLeaderBoard(const Tovaro::BaaS::LeaderBoardResult& result);
    engine::Task<> RetryAfter(double seconds);
    double Now() const;

    engine::ScopedConnection login_;
    engine::ScopedConnection scrolled_;
    engine::TaskHandle retry_;
    // Replies to a request of an earlier showing of the panel are not this list's.
    int showing_ = 0;
};
