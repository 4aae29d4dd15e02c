#include "match/external_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "match/protocol_session.h"

namespace kn::match {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, nullptr);
    });
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The program's input is non-blocking: a program that stops reading cannot
// hold the runner past the deadline once the pipe is full. False with the
// reason.
bool WriteAll(int fd, const std::string& bytes, Clock::time_point deadline, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno == EPIPE ? "the program ended" : std::string("cannot write to it: ") + std::strerror(errno);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            error = "the program does not read its input";
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            error = std::string("cannot write to it: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

ExternalEngine::~ExternalEngine() { Stop(); }

bool ExternalEngine::Start(const std::string& commandLine, std::string& error) {
    Stop();
    const std::vector<std::string> words = SplitBlanks(commandLine);
    if (words.empty()) {
        error = "no program given";
        return false;
    }
    IgnoreBrokenPipes();

    // Everything the child needs is made before the fork: between fork and
    // exec it only calls what is safe in a copy of a threaded process.
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    int in[2], out[2], status[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    // The exec's failure comes back on this pipe; a successful exec
    // closes it (close-on-exec) with nothing written.
    if (::pipe2(status, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return false;
    }
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    const pid_t pid = ::fork();
    if (pid == 0) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, nullptr);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (devNull >= 0) ::dup2(devNull, 2);
        ::execvp(argv[0], argv.data());
        const int e = errno;
        (void)!::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(status[1]);
    if (devNull >= 0) ::close(devNull);
    if (pid < 0) {
        error = std::string("cannot start ") + words[0] + ": " + std::strerror(errno);
        ::close(in[1]);
        ::close(out[0]);
        ::close(status[0]);
        return false;
    }
    int childErrno = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        ::close(in[1]);
        ::close(out[0]);
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);
        error = "cannot start " + words[0] + ": " + std::strerror(childErrno);
        return false;
    }
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    toChild_ = in[1];
    fromChild_ = out[0];
    pending_.clear();
    return true;
}

bool ExternalEngine::ReadLine(int timeoutMs, std::string& line, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > kMaxLineBytes) {
                error = "answered a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
                return false;
            }
            return true;
        }
        if (pending_.size() > kMaxLineBytes) {
            error = "answered a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            error = "no answer within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        pollfd p{fromChild_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = std::string("cannot read its answer: ") + std::strerror(errno);
            return false;
        }
        if (ready == 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fromChild_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "the program ended";
            return false;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

bool ExternalEngine::Ask(const std::string& line, int timeoutMs, std::string& answer, std::string& error) {
    if (pid_ <= 0) {
        error = "the program is not running";
        return false;
    }
    if (!WriteAll(toChild_, line + "\n", Clock::now() + std::chrono::milliseconds(timeoutMs), error)) return false;
    for (;;) {
        if (!ReadLine(timeoutMs, answer, error)) return false;
        // Blank lines between answers are tolerated.
        if (answer.find_first_not_of(" \t") != std::string::npos) return true;
    }
}

void ExternalEngine::Stop() {
    if (pid_ <= 0) return;
    std::string ignored;
    if (toChild_ >= 0) WriteAll(toChild_, "0 quit\n", Clock::now() + std::chrono::milliseconds(100), ignored);
    CloseFd(toChild_);
    CloseFd(fromChild_);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        ended = r == pid_ || (r < 0 && errno != EINTR);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    pending_.clear();
}

}  // namespace kn::match
