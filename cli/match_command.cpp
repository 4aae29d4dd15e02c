// Reads the match's options, plays it with a progress bar on standard
// error, reports every game lost by misbehaving there too, and prints the
// table on standard output.
#include "cli/match_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/engine_tuning.h"
#include "core/decimal.h"
#include "match/match_runner.h"
#include "match/protocol_session.h"

namespace kn::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Null stands for an option that came last with no value. The type is long long because --seed
// goes up to 999999999999, beyond a 32-bit int.
bool Number(const char* text, long long lo, long long hi, long long& out) {
    return text != nullptr && ParseDecimal(text, lo, hi, out);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return 2;
}

// The bar: games finished out of all, and the dots played so far.
class ProgressBar {
public:
    // Asks about descriptor 2, standard error, where the bar goes; redirecting standard output
    // does not change how it is drawn.
    explicit ProgressBar(int games) : games_(games), terminal_(::isatty(2) == 1) {}

    // Dots are counted even when nothing is drawn. With standard error in a file the bar is
    // written only by Game and Say, which keeps the file short.
    void Dot() {
        ++dots_;
        // On a terminal the bar moves with the dots, a few times a second.
        if (terminal_ && Clock::now() - lastDraw_ > std::chrono::milliseconds(200)) Draw();
    }
    void Game(int finished) {
        finished_ = finished;
        Draw();
    }
    // A line of its own above the bar.
    void Say(const std::string& text) {
        // Overwrites the bar with width_ blanks, returns to the start of the line and writes the
        // text there; the bar is then drawn again on the next line.
        std::fprintf(stderr, "\r%-*s\r%s\n", width_, "", text.c_str());
        Draw();
    }
    void Done() { std::fputc('\n', stderr); }

private:
    void Draw() {
        lastDraw_ = Clock::now();
        constexpr int kCells = 30;
        // Rounds down: 7 of 20 games give 7 * 30 / 20 = 10 cells, and the bar is full only when
        // all games are finished. finished_ must not exceed games_, or the count of dots below
        // would go negative. With no games the bar is full, which avoids a division by zero.
        const int filled = games_ > 0 ? finished_ * kCells / games_ : kCells;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kCells - filled), '.');
        char line[160];
        const int n =
            std::snprintf(line, sizeof line, "[%s] %d/%d games, %ld dots", bar.c_str(), finished_, games_, dots_);
        // Keeps the widest bar drawn so far, so that Say blanks out all of it.
        width_ = n > width_ ? n : width_;
        std::fprintf(stderr, "\r%s", line);
        std::fflush(stderr);
    }

    int games_;
    bool terminal_;
    int finished_ = 0;
    long dots_ = 0;
    int width_ = 0;
    Clock::time_point lastDraw_{};
};

}  // namespace

int RunMatchCommand(int argc, char** argv) {
    match::MatchSettings m;
    bool haveRed = false, haveGreen = false;
    // -1 marks a time that was not given. The choice between it and --time waits until all options
    // are read, so their order does not matter.
    long long time = 1000, redTime = -1, greenTime = -1;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        std::string error;
        // Reads the option's value into n and steps past it, or fills error with the option's name
        // and the expected range. The caller narrows n to int only after the range check.
        auto number = [&](long long lo, long long hi, const char* what) {
            if (!Number(v, lo, hi, n)) {
                error = a + " needs " + what;
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--red" || a == "--green") {
            if (v == nullptr) return Fail(a + " needs an engine: level2, level3, strong or cmd:PROGRAM ARGS");
            // Index 0 is the --red engine and index 1 the --green one. The same order holds for
            // timeMs and for the names A and B in the output.
            if (!match::ParseEngineChoice(v, m.engines[a == "--red" ? 0 : 1], error)) return Fail(error);
            (a == "--red" ? haveRed : haveGreen) = true;
            ++i;
        } else if (a == "--games") {
            if (!number(1, 100000, "a number of games, 1..100000")) return Fail(error);
            m.games = static_cast<int>(n);
        } else if (a == "--size") {
            if (!number(10, 63, "a number from 10 to 63")) return Fail(error);
            m.size = static_cast<int>(n);
        } else if (a == "--time" || a == "--red-time" || a == "--green-time") {
            // An external engine is asked by gen_move_with_time, whose limit this is.
            if (!number(1, match::kMaxThinkMs, "milliseconds, 1..600000")) return Fail(error);
            (a == "--time" ? time : a == "--red-time" ? redTime : greenTime) = n;
        } else if (a == "--moves") {
            if (!number(1, 3969, "a number of dots per side, 1..3969")) return Fail(error);
            m.moves = static_cast<int>(n);
        } else if (a == "--openings") {
            if (!number(0, 3969, "a number of dots per side")) return Fail(error);
            m.openingDots = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!number(0, 999999999999LL, "a number")) return Fail(error);
            m.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--jobs") {
            if (!number(1, 64, "a number from 1 to 64")) return Fail(error);
            m.jobs = static_cast<int>(n);
        } else if (a == "--threads") {
            if (!number(0, 8, "a number from 0 to 8")) return Fail(error);
            m.threads = static_cast<int>(n);
        } else if (a == "--timeout") {
            if (!number(1, 3600000, "milliseconds, 1..3600000")) return Fail(error);
            m.graceMs = static_cast<int>(n);
        } else if (a == "--save") {
            if (v == nullptr || *v == 0) return Fail("--save needs a folder");
            m.saveDir = v;
            ++i;
        } else {
            return Fail("unknown option " + a + " (see --help)");
        }
    }
    if (!haveRed || !haveGreen) return Fail("match needs --red ENGINE and --green ENGINE");
    // Checked after the loop because the limit depends on the field size, and --size may come
    // after --openings.
    if (m.openingDots > match::MaxOpeningDots(m.size))
        return Fail("--openings takes at most " + std::to_string(match::MaxOpeningDots(m.size)) +
                    " dots per side on this field");
    std::string tuningError;
    if (!TuningFromEnvironment(m.tuning, tuningError)) return Fail(tuningError);
    // With --time 500 --red-time 2000 the first engine gets 2000 ms and the second 500 ms.
    m.timeMs[0] = static_cast<int>(redTime >= 0 ? redTime : time);
    m.timeMs[1] = static_cast<int>(greenTime >= 0 ? greenTime : time);

    ProgressBar bar(m.games);
    match::MatchObserver observer;
    // Both callbacks hold references to locals of this function, which stay alive because the
    // results are returned before the function goes on.
    observer.dotPlayed = [&] { bar.Dot(); };
    bool saveFailed = false;
    observer.gameFinished = [&](const match::GameResult& r, int finished) {
        const std::string game = "game " + std::to_string(r.index + 1);
        // A negative forfeitedBy means nobody forfeited. The lines are written before bar.Game, so
        // they end up above the bar that shows the new count.
        if (r.forfeitedBy >= 0)
            bar.Say(game + ": " + std::string(r.forfeitedBy == 0 ? "A " : "B ") + m.engines[r.forfeitedBy].text +
                    " loses: " + r.message);
        // A failed save does not stop the match: it is reported, the closing "games saved" line is
        // left out and the exit status becomes 1.
        if (!r.saveError.empty()) {
            bar.Say(game + ": " + r.saveError);
            saveFailed = true;
        }
        bar.Game(finished);
    };
    const std::vector<match::GameResult> results = match::RunMatch(m, observer);
    bar.Done();

    const std::string limit =
        m.moves > 0 ? "scored after " + std::to_string(m.moves) + " dots per side" : "played to the full board";
    // The settings are printed with the seed, so the table below can be read without the command
    // line that produced it.
    std::printf("%d games on %d x %d, %s; A %d ms, B %d ms per move; %d opening dot(s) per side, seed %llu\n", m.games,
                m.size, m.size, limit.c_str(), m.timeMs[0], m.timeMs[1], m.openingDots,
                static_cast<unsigned long long>(m.seed));
    // Written with fputs because the engine names come from the command line and may hold a
    // percent sign, which printf would take as a format.
    std::fputs(match::SummaryTable(match::Summarize(results), m.engines[0].text, m.engines[1].text).c_str(), stdout);
    if (!m.saveDir.empty() && !saveFailed) std::printf("games saved in %s\n", m.saveDir.c_str());
    // Forfeited games do not change the exit status; they show up in the table and in the lines
    // above the bar.
    return saveFailed ? 1 : 0;
}

}  // namespace kn::cli
