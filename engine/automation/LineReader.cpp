/*
 * Turns the bytes waiting on a descriptor into whole lines. Each Poll appends what it can read to
 * partial_, cuts off the finished lines and leaves the unfinished tail there for the next call.
 */
#include "engine/automation/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace engine::automation {

std::vector<std::string> LineReader::Poll() {
    std::vector<std::string> lines;
    if (closed_) return lines;
    // A bounded number of reads a frame, so a flood of input cannot stall the loop.
    for (int round = 0; round < 16; ++round) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        // An interrupted call is retried, but it still uses up one of the 16 rounds.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        partial_.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = partial_.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    partial_.erase(0, start);
    // After end of file or a read error no line end can follow, so the tail goes out as the last
    // line.
    if (closed_ && !partial_.empty()) lines.push_back(std::exchange(partial_, {}));
    return lines;
}

}  // namespace engine::automation
