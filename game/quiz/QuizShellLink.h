#pragma once
// What a quiz match asks of the game's persistent objects (the confirmation before
// leaving by the header and footer buttons, the loading indicator, the menus'
// background music). The quiz raises these; the persistent objects connect to them when
// they are created, so the quiz runs (silently, without an indicator) without them.
#include <string>

#include "engine/Event.h"

class QuizShellLink {
public:
    QuizShellLink() = delete;

    // (ask, message): while ask is true, leaving by the header and footer buttons asks
    // first with message. When ask is false the message is empty and carries nothing.
    static inline engine::Event<bool, const std::string&> OnConfirmOnButtonsClick;
    // true: show the loading indicator; false: hide it.
    static inline engine::Event<bool> OnLoadingIndicator;
    // The indicator's line of text (hiding the indicator puts the usual one back).
    static inline engine::Event<const std::string&> OnLoadingNote;
    // The menus' background music channel: pause it while the quiz music plays, and
    // restart it from its beginning when the quiz scene goes.
    static inline engine::Event<> OnPauseBackgroundMusic;
    static inline engine::Event<> OnRestartBackgroundMusic;

    static inline const std::string ConfirmLeaveMatchMessage = "هل أنت متأكد؟ سيتم إنهاء السباق";
};
