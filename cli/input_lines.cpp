#include "cli/input_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "match/protocol_session.h"

namespace kn::cli {

InputLines::InputLines(int fd, std::function<bool(std::string_view, bool)> stopsThinking, std::atomic<bool>& stop)
    : fd_(fd), stopsThinking_(std::move(stopsThinking)), stop_(stop) {
    // No input at all (the descriptor is closed): it has ended already. Had
    // the wake-up pipe taken its number, the reader would wait on itself.
    if (::fcntl(fd_, F_GETFD) < 0) {
        ended_ = true;
        stop_.store(true);
        return;
    }
    // Without the wake-up pipe (no file descriptor left) the thread cannot
    // be woken while it waits for input: it is then let go at the end, and
    // the process's exit ends it.
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    reader_ = std::thread([this] { Read(); });
}

InputLines::~InputLines() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (wake_[1] >= 0) {
        const char byte = 0;
        while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    if (!reader_.joinable()) return;
    if (wake_[1] >= 0)
        reader_.join();
    else
        reader_.detach();
    for (const int end : wake_)
        if (end >= 0) ::close(end);
}

bool InputLines::Next(Line& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || ended_; });
    if (queue_.empty()) return false;
    line = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();  // room for the reader again
    return true;
}

void InputLines::Queue(Line line) {
    if (stopsThinking_ && stopsThinking_(line.text, line.tooLong)) stop_.store(true);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued || closing_; });
    if (closing_) return;
    queue_.push_back(std::move(line));
    changed_.notify_all();
}

void InputLines::Read() {
    Line line;
    bool any = false;  // a byte of the current line has been read
    char buffer[4096];
    for (;;) {
        if (wake_[0] >= 0) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents != 0) return;  // closing: the queued lines no longer matter
        }
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const char ch = buffer[i];
            if (ch == '\n') {
                Queue(std::move(line));
                line = {};
                any = false;
                continue;
            }
            any = true;
            if (line.text.size() < match::kMaxLineBytes)
                line.text += ch;
            else
                line.tooLong = true;
        }
    }
    // The end of the input: the last line counts without its line end, and
    // a think in progress is no longer awaited by anyone.
    if (any) Queue(std::move(line));
    stop_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

}  // namespace kn::cli
