#pragma once
// Tells a player who taps a greyed-out button why it is off: the information dialog with
// a time left that counts down each second while the dialog stays open with it.
#include <cstdint>
#include <string>

#include "engine/Task.h"

class WaitExplained {
public:
    WaitExplained() = delete;

    // "02:05:09", or "05:09" under an hour; never below zero.
    static std::string Clock(std::int64_t seconds);
    // Shows title and text followed by the time left, then keeps the time current until
    // the dialog closes or shows something else.
    static engine::Task<> CountDown(std::string title, std::string text, std::int64_t seconds);
    // The information dialog with a reason that needs no clock.
    static void Tell(const std::string& title, const std::string& text);
};
