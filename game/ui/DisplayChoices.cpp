/*
 * Stores two display switches and copies them into the engine's text preferences; each setter must
 * write its key before Apply, which reads both back from storage.
 */
#include "game/ui/DisplayChoices.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/ui/Painter.h"
#include "modules/storage/BoolStorageItem.h"

using Tovaro::Storage::BoolStorageItem;

bool DisplayChoices::LargerText() { return BoolStorageItem::Get(LargerTextKey); }

bool DisplayChoices::EasternDigits() { return BoolStorageItem::Get(EasternDigitsKey); }

void DisplayChoices::SetLargerText(engine::Engine& engine, bool on) {
    BoolStorageItem::Set(LargerTextKey, on);
    Apply(engine);
}

void DisplayChoices::SetEasternDigits(engine::Engine& engine, bool on) {
    BoolStorageItem::Set(EasternDigitsKey, on);
    Apply(engine);
}

void DisplayChoices::Apply(engine::Engine& engine) {
    auto& text = engine.GetServices().Get<engine::ui::TextPreferences>();
    text.easternDigits = EasternDigits();
    // Off writes 1 explicitly, so a scale of 1.2 set earlier does not linger.
    text.scale = LargerText() ? LargerTextScale : 1;
}
