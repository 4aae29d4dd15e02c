// Reads one command per line from standard input (on a thread of its own,
// cli/input_lines.h, so that a quit is heard during a think) and writes
// each answer with its line end at once, flushed, so that a driving program
// waiting for it gets it. Ends on quit, at the end of the input, or when
// nobody reads the answers any more (exit 0 in all three).
#include "cli/engine_mode.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "cli/engine_tuning.h"
#include "cli/input_lines.h"
#include "core/decimal.h"
#include "match/protocol_session.h"

namespace kn::cli {

namespace {

bool Number(const char* text, int lo, int hi, int& out) { return text != nullptr && ParseDecimal(text, lo, hi, out); }

int Fail(const char* message) {
    std::fprintf(stderr, "error: %s\n", message);
    return 2;
}

}  // namespace

int RunEngineMode(int argc, char** argv) {
    match::SessionSettings settings;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--level") {
            int level = 0;
            if (!Number(v, 2, 3, level)) return Fail("--level needs 2 or 3");
            settings.kind = level == 2 ? match::EngineKind::Level2 : match::EngineKind::Level3;
            ++i;
        } else if (a == "--time") {
            if (!Number(v, 1, match::kMaxThinkMs, settings.defaultTimeMs))
                return Fail("--time needs milliseconds, 1..600000");
            ++i;
        } else if (a == "--threads") {
            if (!Number(v, 0, 8, settings.threads)) return Fail("--threads needs a number from 0 to 8");
            ++i;
        } else {
            std::fprintf(stderr, "error: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    std::string error;
    if (!TuningFromEnvironment(settings.tuning, error)) return Fail(error.c_str());

    // A reader that went away ends the session (the write fails with
    // EPIPE) rather than the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    settings.stop = &stop;
    match::ProtocolSession session(settings);
    InputLines input(STDIN_FILENO, match::IsQuit, stop);
    InputLines::Line line;
    while (!session.Finished() && input.Next(line)) {
        std::string answer = session.Answer(line.text, line.tooLong);
        if (answer.empty()) continue;
        // Written by its length: an ID may hold a NUL byte.
        answer += '\n';
        if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
            return errno == EPIPE ? 0 : 1;  // EPIPE: nobody reads the answers any more
    }
    return 0;
}

}  // namespace kn::cli
