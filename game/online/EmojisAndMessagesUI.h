#pragma once
// The bar with the two buttons that open the emoji and message chooser. Hidden in the
// single-player quiz mode.
#include "engine/Component.h"
#include "engine/Handle.h"

class EmojisAndMessagesPanelUI;

class EmojisAndMessagesUI : public engine::Component {
public:
    engine::Handle<EmojisAndMessagesPanelUI> Panel;

    void ClickedOnEmojisIcon();
    void ClickedOnMessageIcon();

protected:
    void Start() override;
};
