#pragma once
// The leaderboard rows received so far, in the order received; one per leaderboard scene.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "modules/baas/SocialRecords.h"

class LeaderBoardDataManager : public engine::Component {
public:
    // The running scene's manager, or null.
    static LeaderBoardDataManager* Instance();

    int TotalDataCount() const { return static_cast<int>(mItemDataList.size()); }
    // The row at index, or null outside 0..count-1.
    const Tovaro::BaaS::LeaderBoardDataRow* GetItemDataByIndex(int index) const;
    void Add(Tovaro::BaaS::LeaderBoardDataRow row) { mItemDataList.push_back(std::move(row)); }
    void Init() { mItemDataList.clear(); }

protected:
    void Awake() override { Init(); }

private:
    std::vector<Tovaro::BaaS::LeaderBoardDataRow> mItemDataList;
};
