/*
 * Shows waiting reasons in the information dialog that DialogsUI hands out. CountDown is a
 * coroutine: it writes the text, sleeps, checks that the dialog still carries its words, then
 * writes again.
 */
#include "game/ui/WaitExplained.h"

#include <fmt/format.h>

#include "game/ui/DialogsUI.h"

std::string WaitExplained::Clock(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // 7509 seconds split into 2, 5 and 9.
    const auto h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return h > 0 ? fmt::format("{:02}:{:02}:{:02}", h, m, s) : fmt::format("{:02}:{:02}", m, s);
}

void WaitExplained::Tell(const std::string& title, const std::string& text) {
    if (auto* dialogs = DialogsUI::Instance.Get()) dialogs->GetInfoDialog().SetTitle(title).SetText(text).Show();
}

// The strings are taken by value because the coroutine goes on after the caller's own may be gone.
engine::Task<> WaitExplained::CountDown(std::string title, std::string text, std::int64_t seconds) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) co_return;
    auto& dialog = dialogs->GetInfoDialog().SetTitle(title).SetText(text + Clock(seconds));
    dialog.Show();
    engine::Handle<DialogInfoUI> shown(&dialog);
    std::string showing = dialog.BodyText ? dialog.BodyText->Logical() : std::string();
    while (seconds > 0) {
        co_await engine::Wait(1);
        auto* d = shown.Get();
        // Closed, or reused for another message: that one is not ours to change.
        if (!d || !d->IsShown() || !d->BodyText || d->BodyText->Logical() != showing) co_return;
        --seconds;
        d->SetText(text + Clock(seconds));
        // Read back from the label, so the next comparison uses the label's own form of the text.
        showing = d->BodyText->Logical();
    }
}
