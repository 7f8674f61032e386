/*
 * Buffers log lines between drains. The constructor registers a sink that appends to lines_ under
 * the mutex, and Drain empties the buffer under the same mutex. The sink holds this, so the
 * destructor has to remove it.
 */
#include "engine/automation/LogCollector.h"

#include "platform/Log.h"

namespace engine::automation {

LogCollector::LogCollector() {
    sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex_);
        if (lines_.size() >= kMaxLines) {
            lines_.erase(lines_.begin());
            ++dropped_;
        }
        lines_.push_back(std::string(platform::Log::LevelName(level)) + ": " + std::string(line));
    });
}

LogCollector::~LogCollector() { platform::Log::RemoveSink(sink_); }

std::vector<std::string> LogCollector::Drain() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // The count goes first because the dropped lines were older than those still held.
    if (dropped_ > 0) out.push_back("(" + std::to_string(dropped_) + " older lines dropped)");
    dropped_ = 0;
    out.insert(out.end(), std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    lines_.clear();
    return out;
}

}  // namespace engine::automation
