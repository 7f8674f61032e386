#pragma once
// What the map's castle and node widgets share: the button a tap goes through, the
// attention effect shown on the one widget the player should look at, and the page
// that holds the widget.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

class MapGroupPage;

class MapCastleAndNodeCommon : public engine::Component {
public:
    engine::Handle<engine::ui::Button> Button;
    engine::Handle<engine::GameObject> AttentionEffect;

    void SetMapGroupPage(MapGroupPage& page);
    MapGroupPage* Page() const;
    void ShowAttention(bool on);
    void SetInteractable(bool on);
    // Height of the widget on its page, the way the map's scroll measures it.
    virtual float AttentionY() const = 0;

    virtual void OnClick() = 0;

protected:
    void Awake() override;

private:
    engine::Handle<MapGroupPage> page_;
};
