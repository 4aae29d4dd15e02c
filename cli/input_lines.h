// The engine mode's standard input, read on a thread of its own.
//
// The engine thinks on the main thread, and a driver may send lines
// meanwhile: a quit, or the end of its input, must be heard at once rather
// than after the think. So a reader thread splits the input into lines as
// they arrive (at most kMaxLineBytes kept of each; the rest is dropped and
// the line marked too long) and queues them for the main thread in order.
// It asks `stopsThinking` about each line as it arrives, and when that
// answers true, or when the input ends, it sets `stop`, which the think
// watches. The queue holds at most kMaxQueued lines: a driver that sends
// more ahead of the answers waits, as a full pipe would make it.
//
// The destructor wakes the thread wherever it waits (in poll, or on a full
// queue) and joins it; the input itself is left open.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kn::cli {

class InputLines {
public:
    struct Line {
        std::string text;
        bool tooLong = false;
    };
    static constexpr std::size_t kMaxQueued = 1024;

    // Reads fd from now on. `stop` must outlive this object.
    InputLines(int fd, std::function<bool(std::string_view, bool tooLong)> stopsThinking, std::atomic<bool>& stop);
    ~InputLines();
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;

    // The next line, waited for; false once the input has ended and every
    // line has been taken.
    bool Next(Line& line);

private:
    void Read();
    void Queue(Line line);

    int fd_;
    int wake_[2] = {-1, -1};  // a byte on this pipe ends the reader's poll
    std::function<bool(std::string_view, bool)> stopsThinking_;
    std::atomic<bool>& stop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Line> queue_;
    bool ended_ = false;    // the input has ended: no line comes after the queued ones
    bool closing_ = false;  // the destructor runs
    std::thread reader_;
};

}  // namespace kn::cli
