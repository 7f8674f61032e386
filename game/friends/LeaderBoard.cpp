/*
 * Fills a scrolling board page by page: a request goes out when the panel opens, when scrolling
 * nears the end of the rows, and when a failed try is repeated. Page is the next page wanted and
 * moves on only after a good reply, so a repeated request asks for the same rows. Replies land in
 * LeaderBoardDataManager, whose count drives the list view, which calls back for the widget of an
 * index. ShowPanel has to empty that store and reset the counters before its first request.
 */
#include "game/friends/LeaderBoard.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "game/friends/LeaderBoardDataManager.h"
#include "game/friends/LeaderBoardRowItem.h"
#include "game/map/MapProgress.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "modules/baas/API.h"
#include "network/Game.h"
#include "platform/Log.h"

using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;
using platform::Log;

namespace {

// Null while the permanent objects or their footer do not exist; both callers test for it.
FooterScriptUI* Footer() {
    auto* objects = PermanentObjects::Instance.Get();
    return objects ? objects->Footer.Get() : nullptr;
}

}  // namespace

double LeaderBoard::Now() const { return Owner().GetEngine().Time().realtimeSinceStartup; }

void LeaderBoard::Start() {
    // An Id of 0 means nobody is logged in yet, so the rank then waits for the login event;
    // otherwise it is drawn at once.
    if (NetworkHandler::Game::player().Id != 0) {
        OnPlayerLogin();
    } else if (auto* game = GameManagerScript::Instance.Get()) {
        login_ = game->OnPlayerLogin.Add([this] { OnPlayerLogin(); });
    }
    // Developer key (with --developer-keys): releasing the left Shift key fetches the next page.
    if (MapProgress::Of(GetEngine()).DeveloperKeys)
        GetEngine().GetInput().OnKey.Add(
            [this](const engine::KeyEvent& key) {
                if (!key.down && key.key == engine::Key::LeftShift) GetLeaderBoardList();
            },
            *this);
    // The panel is a scene of its own: entering the scene opens it.
    ShowPanel();
}

void LeaderBoard::OnPlayerLogin() {
    // A player without a record has no place on the board yet (the backend says 0).
    const int rank = NetworkHandler::Game::player().Rank;
    if (auto* text = YourRankText.Get()) text->SetText(rank > 0 ? std::to_string(rank) : "-");
}

void LeaderBoard::ShowPanel() {
    if (auto* panel = LeaderBoardPanel.Get()) panel->SetActive(true);
    // Raised before the request below, which carries the new number, so replies still under way
    // from an earlier showing no longer match.
    ++showing_;
    retry_.Stop();
    Page = 1;
    // Counted from the opening of the panel, not from each request of page 1, so that a
    // first page that keeps failing ends after the fourth try instead of retrying forever.
    Retry = 0;
    if (auto* data = LeaderBoardDataManager::Instance()) data->Init();
    if (auto* empty = NoRowsObject.Get()) empty->SetActive(false);
    if (auto* list = ListView.Get()) {
        // The count starts at 0 because the store has just been emptied; OnLeaderBoard raises it
        // as rows arrive.
        list->InitListView(0, [this](engine::ui::RecyclingList& view, int index) { return OnGetItemByIndex(view, index); });
        if (auto* view = list->View())
            scrolled_ = view->OnValueChanged.Add([this](engine::ui::Vec2 position) { OnScrolled(position); });
    }
    GetLeaderBoardList();
    if (auto* footer = Footer()) footer->ShowHomeButton();
}

void LeaderBoard::HidePanel() {
    if (auto* panel = LeaderBoardPanel.Get()) panel->SetActive(false);
    scrolled_.Disconnect();
    retry_.Stop();
    if (auto* footer = Footer()) footer->ShowFreeGoldsButton();
    // Raised last, when scrolling and retries are already ended and the footer is switched, so
    // listeners find the panel fully closed.
    OnPanelHidden.Invoke();
}

void LeaderBoard::GetLeaderBoardList() {
    if (Page == 1) PermanentObjects::ShowLoading();
    Tovaro::BaaS::LeaderBoardRequest request;
    request.SceneBased = true;
    request.Limit = PageSize;
    request.Page = Page;
    // The reply may come after the board is gone or has been opened anew. With showing_ at 2, a
    // reply to showing 1 is dropped, so it neither adds rows to the emptied store nor advances
    // Page.
    engine::Handle<LeaderBoard> self(this);
    const int showing = showing_;
    API::LeaderBoard(request, [self, showing](const Tovaro::BaaS::LeaderBoardResult& result) {
        if (auto* board = self.Get(); board && board->showing_ == showing) board->OnLeaderBoard(result);
    });
}

void LeaderBoard::OnLeaderBoard(const Tovaro::BaaS::LeaderBoardResult& result) {
    if (!result.isError) {
        Retry = 0;
        if (Page == 1) PermanentObjects::HideLoading();
        if (auto* data = LeaderBoardDataManager::Instance()) {
            // Rows are stored before the count is raised, because the list view fetches them by
            // index through OnGetItemByIndex.
            for (const auto& row : result.Results) data->Add(row);
            if (auto* list = ListView.Get()) list->SetListItemCount(data->TotalDataCount());
            if (auto* empty = NoRowsObject.Get()) empty->SetActive(data->TotalDataCount() == 0);
        }
        ++Page;
        return;
    }
    ++Retry;
    Log::Error("Error {}", Tovaro::BaaS::ErrorName(result.Error));
    const bool transient = result.Error == Error::InternetConnection || result.Error == Error::ServiceNotAvailable;
    // Retry already includes this failure: 1 to 3 lead to another try, 4 does not. Errors of other
    // kinds are not retried. When a later page is given up, the panel stays open with the rows it
    // has.
    if (Retry <= MaxRetries && transient) {
        // The first page is awaited under the veil: it says the request is tried again.
        if (Page == 1) PermanentObjects::ShowRetrying(true);
        retry_ = StartTask(RetryAfter(RetryDelay));
    } else if (Page == 1) {
        // Nothing to show: the veil must not stay over an empty panel.
        PermanentObjects::HideLoading();
        HidePanel();
    }
}

engine::Task<> LeaderBoard::RetryAfter(double seconds) {
    co_await engine::Wait(seconds);
    GetLeaderBoardList();
}

void LeaderBoard::OnScrolled(engine::ui::Vec2 position) {
    auto* list = ListView.Get();
    auto* view = list ? list->View() : nullptr;
    auto* content = view ? view->Content() : nullptr;
    if (!content) return;
    const float H = content->SizeDelta().y;
    const float y = position.y;
    // y times H is the height still left below: with H 2000 and y 0.05 that is 100, inside the 200
    // that counts as near the end. Content lower than 100 is ignored.
    if (H < 100 || y * H >= 200) return;
    const double now = Now();
    if (now - LastReachedEndCallTime < 1) return;
    const float passed = H - y * H;
    // In the same example passed is 1900, and the next request needs more than 2100, so the list
    // normally has to grow before scrolling asks again. A remembered height of 0 lets the first
    // request through.
    if (LastReachedEndPassedHeight == 0 || passed - LastReachedEndPassedHeight > 200) {
        LastReachedEndCallTime = now;
        LastReachedEndPassedHeight = passed;
        GetLeaderBoardList();
    }
}

engine::GameObject* LeaderBoard::OnGetItemByIndex(engine::ui::RecyclingList& listView, int index) {
    auto* data = LeaderBoardDataManager::Instance();
    const auto* row = data ? data->GetItemDataByIndex(index) : nullptr;
    // The row is looked up before a widget is taken, so an index outside the store uses up no list
    // item.
    if (!row) return nullptr;
    engine::GameObject& widget = listView.NewListItem();
    auto* item = widget.GetComponent<LeaderBoardRowItem>();
    if (!item) return nullptr;
    item->IsInitialized = true;
    item->Draw(*row);
    return &widget;
}
