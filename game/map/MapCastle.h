#pragma once
// A castle on the map: its picture and title, marked by the numbering pass as beaten,
// being played, due (its challenge waits, with the attention effect) or locked.
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/map/CastleInfo.h"
#include "game/map/MapCastleAndNodeCommon.h"

class CastleUpgradeVG;
class MapProgress;

enum class MapCastleLook { Locked, Current, Due, Beaten };

class MapCastle : public MapCastleAndNodeCommon {
public:
    int Order = 0;
    CastleUpgradeVG* PVI = nullptr;
    engine::Handle<engine::ui::Text> TitleOb;
    engine::Handle<engine::ui::Image> Picture;
    CastleTitleColor TextColor = CastleTitleColor::White;

    MapCastleLook Look() const { return look_; }
    // The numbering pass reaches this castle as the n-th of the map.
    void SetOrder(int n, MapProgress& progress);
    void FillUI(MapProgress& progress);
    void OnClick() override;
    void StartCastleChallenge();
    float AttentionY() const override;

private:
    void SetLook(MapCastleLook look);
    MapCastleLook look_ = MapCastleLook::Locked;
};
