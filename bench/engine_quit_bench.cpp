// krannovelt-engine-quit-bench: how soon the engine mode ends when its
// driver quits, or closes its input, in the middle of a long think.
//
//   krannovelt-engine-quit-bench [--runs N] [--threads T] [--size S] [--cli PATH]
//       starts `krannovelt-cli engine --threads T` (this build's, or PATH's,
//       to compare builds) N times (default 10,
//       T 8, S 63); each time it plays a few dots on an S x S field, asks
//       gen_move_with_time 0 60000, waits 300 ms, then either sends quit
//       or closes the engine's input, and times the moment the process
//       ends (waitpid) from that moment. Prints the least, the median and
//       the largest time of each way in milliseconds.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
};

const char* cliPath = KRANNOVELT_CLI;

Child Start(const std::string& threads) {
    Child c;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        execl(cliPath, cliPath, "engine", "--threads", threads.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c.in = in[1];
    c.out = out[0];
    return c;
}

bool Send(const Child& c, const std::string& text) {
    return write(c.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Reads answers until `count` lines have come (at most 20 s).
bool Answers(const Child& c, int count) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    char ch;
    while (count > 0 && Clock::now() < until) {
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        if (read(c.out, &ch, 1) != 1) return false;
        if (ch == '\n') --count;
    }
    return count == 0;
}

// Milliseconds from the quit (or the closed input) to the end of the
// process; -1 when it did not end within 20 s. The answers are drained
// meanwhile, as a driver would.
double TimeToEnd(bool quit, const std::string& threads, int size) {
    Child c = Start(threads);
    if (c.pid <= 0) return -1;
    std::string lines = "1 init " + std::to_string(size) + " " + std::to_string(size) + " 1\n";
    const int mid = size / 2;
    lines += "2 play " + std::to_string(mid) + " " + std::to_string(mid) + " 0\n";
    lines += "3 play " + std::to_string(mid + 1) + " " + std::to_string(mid) + " 1\n";
    if (!Send(c, lines) || !Answers(c, 3)) return -1;
    Send(c, "4 gen_move_with_time 0 60000\n");
    usleep(300000);
    const Clock::time_point from = Clock::now();
    if (quit)
        Send(c, "5 quit\n");
    else
        close(c.in);
    double ms = -1;
    char buffer[256];
    while (Clock::now() - from < std::chrono::seconds(20)) {
        int status = 0;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
            c.pid = -1;
            break;
        }
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) (void)!read(c.out, buffer, sizeof buffer);
        usleep(200);
    }
    if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
    }
    if (quit) close(c.in);
    close(c.out);
    return ms;
}

void Report(const char* way, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty() || ms.front() < 0) {
        std::printf("%-28s did not end within 20 s\n", way);
        return;
    }
    std::printf("%-28s least %6.1f ms  median %6.1f ms  largest %6.1f ms  (%zu runs)\n", way, ms.front(),
                ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10, size = 63;
    std::string threads = "8";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::clamp(std::atoi(argv[i + 1]), 1, 100);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = argv[i + 1];
        else if (std::strcmp(argv[i], "--size") == 0)
            size = std::clamp(std::atoi(argv[i + 1]), 10, 63);
        else if (std::strcmp(argv[i], "--cli") == 0)
            cliPath = argv[i + 1];
    }
    signal(SIGPIPE, SIG_IGN);
    std::printf("engine mode, %s threads, %d x %d, a 60 s think stopped after 300 ms\n", threads.c_str(), size, size);
    std::vector<double> quit, closed;
    for (int r = 0; r < runs; ++r) {
        quit.push_back(TimeToEnd(true, threads, size));
        closed.push_back(TimeToEnd(false, threads, size));
    }
    Report("quit to the process's end", quit);
    Report("closed input to its end", closed);
    return 0;
}
