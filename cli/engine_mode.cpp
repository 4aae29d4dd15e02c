// Reads one command per line from standard input and writes each answer
// with its line end at once, flushed, so that a driving program waiting
// for it gets it. Ends on quit or at the end of the input.
#include "cli/engine_mode.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/engine_tuning.h"
#include "match/protocol_session.h"

namespace kn::cli {

namespace {

bool Number(const char* text, int lo, int hi, int& out) {
    if (text == nullptr || *text == 0 || std::strlen(text) > 7) return false;
    int v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

int Fail(const char* message) {
    std::fprintf(stderr, "error: %s\n", message);
    return 2;
}

// One line of input, at most kMaxLineBytes kept; false at the end of the
// input with nothing read.
bool ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int ch = 0;
    bool any = false;
    while ((ch = std::getchar()) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (line.size() < match::kMaxLineBytes)
            line += static_cast<char>(ch);
        else
            tooLong = true;
    }
    return any;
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
            if (!Number(v, 1, 3600000, settings.defaultTimeMs)) return Fail("--time needs milliseconds, 1..3600000");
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

    match::ProtocolSession session(settings);
    std::string line;
    bool tooLong = false;
    while (!session.Finished() && ReadLine(line, tooLong)) {
        const std::string answer = session.Answer(line, tooLong);
        if (answer.empty()) continue;
        std::fputs(answer.c_str(), stdout);
        std::fputc('\n', stdout);
        if (std::fflush(stdout) != 0) return 1;  // nobody reads the answers any more
    }
    return 0;
}

}  // namespace kn::cli
