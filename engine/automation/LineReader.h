#pragma once
// Reads whole lines from a file descriptor (standard input) without ever blocking the
// frame loop: each frame it takes only what is already there. No thread, so no lock.
#include <string>
#include <vector>

namespace engine::automation {

class LineReader {
public:
    explicit LineReader(int fd = 0) : fd_(fd) {}
    // Complete lines that have arrived (without their line ends).
    std::vector<std::string> Poll();
    // The writer closed its end; a last line without a line end has been returned.
    bool Closed() const { return closed_; }

private:
    int fd_;
    std::string partial_;
    bool closed_ = false;
};

}  // namespace engine::automation
