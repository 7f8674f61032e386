#pragma once
// What a quiz match asks of the game's persistent objects (the confirmation before
// leaving by the header and footer buttons, the loading indicator, the menus'
// background music). The quiz raises these; the persistent objects connect to them when
// they are created, so the quiz runs (silently, without an indicator) without them. The
// events belong to the run (QuizShellEvents, a service of the running engine), so a
// listener of one engine never hears the quiz of the next.
#include <string>

#include "engine/Event.h"
#include "engine/RunServices.h"

struct QuizShellEvents {
    // (ask, message): while ask is true, leaving by the header and footer buttons asks
    // first with message. When ask is false the message is empty and carries nothing.
    engine::Event<bool, const std::string&> OnConfirmOnButtonsClick;
    // true: show the loading indicator; false: hide it.
    engine::Event<bool> OnLoadingIndicator;
    // The indicator's line of text (hiding the indicator puts the usual one back).
    engine::Event<const std::string&> OnLoadingNote;
    // The menus' background music channel: pause it while the quiz music plays, and
    // restart it from its beginning when the quiz scene goes.
    engine::Event<> OnPauseBackgroundMusic;
    engine::Event<> OnRestartBackgroundMusic;
};

class QuizShellLink {
public:
    QuizShellLink() = delete;

    using Events = QuizShellEvents;
    static constexpr engine::ServiceEvent<Events, &Events::OnConfirmOnButtonsClick> OnConfirmOnButtonsClick{};
    static constexpr engine::ServiceEvent<Events, &Events::OnLoadingIndicator> OnLoadingIndicator{};
    static constexpr engine::ServiceEvent<Events, &Events::OnLoadingNote> OnLoadingNote{};
    static constexpr engine::ServiceEvent<Events, &Events::OnPauseBackgroundMusic> OnPauseBackgroundMusic{};
    static constexpr engine::ServiceEvent<Events, &Events::OnRestartBackgroundMusic> OnRestartBackgroundMusic{};

    static inline const std::string ConfirmLeaveMatchMessage = "هل أنت متأكد؟ سيتم إنهاء السباق";
};
