// krannovelt-engine-quit-bench: how soon the engine mode ends when its
// driver quits, or closes its input, in the middle of a long think.
//
//   krannovelt-engine-quit-bench [--runs N] [--threads T] [--size S] [--cli PATH]
//                                [--level 2|3 --game FILE.knv --press C,R]
//       starts `krannovelt-cli engine` (this build's, or PATH's, to compare
//       builds) N times (default 10). Each time it sets up a position, asks
//       for a dot, waits 300 ms, then either sends quit or closes the
//       engine's input, and times the moment the process ends (waitpid)
//       from then. By default the strong level on T threads (default 8)
//       thinks 60 s about two dots on an S x S field (default 63); with
//       --level, that level answers the press C,R (from 1) of the side to
//       move in a saved game, as bench/positions/README.md names them.
//       Prints the least, the median and the largest time of each way in
//       milliseconds.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/played_order.h"
#include "history/saved_game.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the engine is started with, the lines that set up its position and
// the question it then thinks about.
struct Setup {
    std::vector<std::string> args;
    std::vector<std::string> lines;
    std::string question;
};

Setup StrongOnAField(const std::string& threads, int size) {
    const std::string n = std::to_string(size), mid = std::to_string(size / 2), next = std::to_string(size / 2 + 1);
    return {{"--threads", threads},
            {"1 init " + n + " " + n + " 1", "2 play " + mid + " " + mid + " 0", "3 play " + next + " " + mid + " 1"},
            "4 gen_move_with_time 0 60000"};
}

// The saved game's dots in the order they were played, then the press.
bool LevelOnAGame(const std::string& level, const std::string& file, const std::string& press, Setup& setup) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto s = std::make_unique<kn::GameState>();
    int pressCol = 0, pressRow = 0;
    if (!in || !kn::ParseSavedGame(bytes.str(), *s) || std::sscanf(press.c_str(), "%d,%d", &pressCol, &pressRow) != 2)
        return false;
    const std::string n = std::to_string(s->FieldCols);
    setup.args = {"--level", level};
    setup.lines = {"1 init " + n + " " + n + " 1"};
    auto play = [&](int col, int row, int side) {
        setup.lines.push_back(std::to_string(setup.lines.size() + 1) + " play " + std::to_string(col - 1) + " " +
                              std::to_string(row - 1) + " " + std::to_string(side - 1));
    };
    kn::ForEachPlayedDot(s->MoveLogFirst, s->HistoryPos, [&](int turn, int side) {
        if (s->MoveLogX[turn][side] != 0) play(s->MoveLogX[turn][side], s->MoveLogY[turn][side], side);
        return true;
    });
    play(pressCol, pressRow, s->CurrentPlayer);
    setup.question = "q gen_move " + std::to_string(2 - s->CurrentPlayer);
    return true;
}

const char* cliPath = KRANNOVELT_CLI;

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
};

Child Start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {cliPath, "engine"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        execv(argv[0], argv.data());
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

// Reads answers until `count` lines have come, each "= ..." (at most 20 s).
bool Answers(const Child& c, std::size_t count) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    std::string line;
    char ch;
    while (count > 0 && Clock::now() < until) {
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        if (read(c.out, &ch, 1) != 1) return false;
        if (ch != '\n') {
            line += ch;
            continue;
        }
        if (line.rfind("= ", 0) != 0) {
            std::fprintf(stderr, "refused: %s\n", line.c_str());
            return false;
        }
        line.clear();
        --count;
    }
    return count == 0;
}

// Milliseconds from the quit (or the closed input) to the end of the
// process; -1 when it did not end within 20 s. The answers are drained
// meanwhile, as a driver would.
double TimeToEnd(bool quit, const Setup& setup) {
    Child c = Start(setup.args);
    if (c.pid <= 0) return -1;
    std::string lines;
    for (const std::string& line : setup.lines) lines += line + "\n";
    double ms = -1;
    if (Send(c, lines) && Answers(c, setup.lines.size())) {
        Send(c, setup.question + "\n");
        usleep(300000);
        const Clock::time_point from = Clock::now();
        if (quit)
            Send(c, "quit quit\n");
        else
            close(c.in);
        char buffer[256];
        while (Clock::now() - from < std::chrono::seconds(20)) {
            if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
                c.pid = -1;
                break;
            }
            pollfd p{c.out, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) (void)!read(c.out, buffer, sizeof buffer);
            usleep(200);
        }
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
    std::string threads = "8", level, game, press;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs")
            runs = std::clamp(std::atoi(argv[i + 1]), 1, 100);
        else if (a == "--threads")
            threads = argv[i + 1];
        else if (a == "--size")
            size = std::clamp(std::atoi(argv[i + 1]), 10, 63);
        else if (a == "--cli")
            cliPath = argv[i + 1];
        else if (a == "--level")
            level = argv[i + 1];
        else if (a == "--game")
            game = argv[i + 1];
        else if (a == "--press")
            press = argv[i + 1];
    }
    signal(SIGPIPE, SIG_IGN);
    Setup setup = StrongOnAField(threads, size);
    if (!level.empty()) {
        if (!LevelOnAGame(level, game, press, setup)) {
            std::fprintf(stderr, "--level needs --game FILE.knv and --press C,R\n");
            return 2;
        }
        std::printf("engine mode, level %s, %s, the press %s, stopped after 300 ms\n", level.c_str(), game.c_str(),
                    press.c_str());
    } else {
        std::printf("engine mode, strong, %s threads, %d x %d, a 60 s think stopped after 300 ms\n", threads.c_str(),
                    size, size);
    }
    std::vector<double> quit, closed;
    for (int r = 0; r < runs; ++r) {
        quit.push_back(TimeToEnd(true, setup));
        closed.push_back(TimeToEnd(false, setup));
    }
    Report("quit to the process's end", quit);
    Report("closed input to its end", closed);
    return 0;
}
