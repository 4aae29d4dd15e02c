#include "match/external_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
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
    // in, out: the program's input and output; status: the exec's failure
    // comes back on it, and a successful exec closes it (close-on-exec)
    // with nothing written; ended: the watcher closes its writing end once
    // the program has ended.
    int in[2], out[2], status[2], ended[2];
    int* const pipes[] = {in, out, status, ended};
    int made = 0;
    for (; made < 4; ++made)
        if (::pipe2(pipes[made], O_CLOEXEC) != 0) break;
    if (made < 4) {
        error = std::string("no pipe: ") + std::strerror(errno);
        for (int k = 0; k < made; ++k) ::close(pipes[k][0]), ::close(pipes[k][1]);
        return false;
    }
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, which Stop kills whole; and killed with the
        // thread that started it, should the runner die first.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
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
    // Also set here, so that the group is there before the first kill
    // whichever of the two runs first.
    if (pid > 0) ::setpgid(pid, pid);
    ::close(in[0]);
    ::close(out[1]);
    ::close(status[1]);
    if (devNull >= 0) ::close(devNull);
    if (pid < 0) {
        error = std::string("cannot start ") + words[0] + ": " + std::strerror(errno);
        for (int fd : {in[1], out[0], status[0], ended[0], ended[1]}) ::close(fd);
        return false;
    }
    int childErrno = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        for (int fd : {in[1], out[0], ended[0], ended[1]}) ::close(fd);
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);
        error = "cannot start " + words[0] + ": " + std::strerror(childErrno);
        return false;
    }
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = stopping_ = false;
        endedHow_.clear();
    }
    pid_ = pid;
    toChild_ = in[1];
    fromChild_ = out[0];
    endedRead_ = ended[0];
    pending_.clear();
    try {
        watcher_ = std::thread(&ExternalEngine::Watch, this, pid, ended[1]);
    } catch (const std::system_error& e) {
        ::close(ended[1]);
        Stop();
        error = std::string("cannot watch ") + words[0] + ": " + e.what();
        return false;
    }
    return true;
}

void ExternalEngine::Watch(pid_t pid, int endedWrite) {
    // WNOWAIT: the process stays unreaped, its id taken, until Stop.
    siginfo_t info{};
    int r;
    do {
        info = {};
        r = ::waitid(P_PID, pid, &info, WEXITED | WNOWAIT);
    } while (r != 0 && errno == EINTR);
    std::string how = "how is not known";
    if (r == 0)
        how = info.si_code == CLD_EXITED ? "exit code " + std::to_string(info.si_status)
                                         : "killed by signal " + std::to_string(info.si_status);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        endedAt_ = Clock::now();
        endedHow_ = how;
    }
    endedChanged_.notify_all();
    ::close(endedWrite);
}

bool ExternalEngine::EndedByItself(Clock::time_point& when, std::string& how) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ || (stopping_ && endedAt_ > stoppedAt_)) return false;
    when = endedAt_;
    how = endedHow_;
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
        pollfd p[2] = {{fromChild_, POLLIN, 0}, {endedRead_, POLLIN, 0}};
        const int ready = ::poll(p, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = std::string("cannot read its answer: ") + std::strerror(errno);
            return false;
        }
        if (ready == 0) continue;
        // What it wrote before it ended is in the pipe already; once that is
        // read, its end is the answer, though its children may still hold
        // the pipe open.
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            error = "the program ended";
            return false;
        }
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        stoppedAt_ = Clock::now();
    }
    std::string ignored;
    if (toChild_ >= 0) WriteAll(toChild_, "0 quit\n", Clock::now() + std::chrono::milliseconds(100), ignored);
    CloseFd(toChild_);
    CloseFd(fromChild_);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        endedChanged_.wait_for(lock, std::chrono::milliseconds(500), [this] { return ended_; });
    }
    // The whole group, the program's children with it, whether the program
    // quit or not; and the program by its id, should it have no group of
    // its own. Neither id can belong to a stranger: the program is not
    // reaped yet.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    if (watcher_.joinable()) watcher_.join();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    CloseFd(endedRead_);
    pid_ = -1;
    pending_.clear();
}

}  // namespace kn::match
