/*
 * Turns two key releases into progress steps and reloads the map so that its widgets are built
 * from the new state.
 */
#include "game/map/MapDeveloperKeys.h"

#include <string>

#include "engine/Engine.h"
#include "game/map/MapProgress.h"
#include "game/shell/SceneLoader.h"
#include "platform/Log.h"

void MapDeveloperKeys::Start() {
    GetEngine().GetInput().OnKey.Add([this](const engine::KeyEvent& key) { OnKey(key); }, *this);
}

void MapDeveloperKeys::OnKey(const engine::KeyEvent& key) {
    // Acts on release, so a held key cannot advance several steps.
    if (key.down) return;
    MapProgress& progress = MapProgress::Of(GetEngine());
    if (key.key == engine::Key::LeftShift) {
        // A current castle without a current node means the castle itself is the next step.
        if (progress.CurrentCastle && !progress.CurrentCastleNode) progress.CastleIsBeated();
        else progress.MoveToNextNode();
    } else if (key.key == engine::Key::Letter && key.text == "n") {
        progress.MoveToNextNode();
    } else {
        return;
    }
    platform::Log::Info("MapDeveloperKeys: moved on; reloading the map");
    GetEngine().Scenes().LoadScene(SceneLoader::Map);
}
