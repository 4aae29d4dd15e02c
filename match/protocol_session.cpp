/*
 * Answers the engine protocol one line at a time around a single game. Answer splits the line, Run
 * checks name and argument count against one table and then acts on the game or asks the chooser,
 * and Answer wraps the outcome as = or ?. Run reports failure through ok alone; its text is used
 * only on success. After quit, later commands are refused. The splitter also serves the external
 * player, which reads answers with it.
 */
#include "match/protocol_session.h"

#include <cmath>

#include "core/decimal.h"
#include "core/texts.h"

namespace kn::match {

namespace {

struct CommandShape {
    const char* name;
    // The exact count: one argument too many is refused just as one too few is.
    int args;
};

// Sorted by name: list_commands answers them in this order.
constexpr CommandShape kCommands[] = {
    {"author", 0},
    {"gen_move", 1},
    {"gen_move_with_complexity", 2},
    {"gen_move_with_time", 2},
    {"init", 3},
    {"license", 0},
    {"list_commands", 0},
    {"name", 0},
    {"play", 3},
    {"quit", 0},
    {"undo", 0},
    {"version", 0},
};

constexpr const char* kAuthor = "Ombrelunaquestrix";
constexpr const char* kLicense = "freeware";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// A line with only an ID has an empty name, which matches no entry and so is refused like an
// unknown command.
const CommandShape* FindCommand(const std::string& name) {
    for (const CommandShape& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

bool SplitCommandLine(std::string_view line, CommandLine& out) {
    out = {};
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        // After trailing blanks the scan ends with i equal to start; the test keeps that empty
        // token out.
        if (i > start) tokens.emplace_back(line.substr(start, i - start));
    }
    if (tokens.empty()) return false;
    out.id = tokens[0];
    if (tokens.size() > 1) out.name = tokens[1];
    for (std::size_t k = 2; k < tokens.size(); ++k) out.args.push_back(tokens[k]);
    return true;
}

bool IsQuit(std::string_view line, bool tooLong) {
    CommandLine cmd;
    // A cut line may have lost its arguments, so it never counts. "5 quit now" does not count
    // either, as Run would refuse it.
    return !tooLong && SplitCommandLine(line, cmd) && cmd.name == "quit" && cmd.args.empty();
}

std::uint64_t PlayoutsForComplexity(int n) {
    if (n < 0) n = 0;
    if (n > 100) n = 100;
    // Every ten steps double the count: 0 gives 1000, 15 gives 2828 (1000 * 2^1.5, rounded) and
    // 100 gives 1024000.
    return static_cast<std::uint64_t>(std::llround(1000.0 * std::pow(2.0, n / 10.0)));
}

ProtocolSession::ProtocolSession(const SessionSettings& settings)
    : settings_(settings), chooser_(settings.kind, settings.helperThreads) {}

std::string ProtocolSession::Answer(std::string_view line, bool tooLong) {
    CommandLine cmd;
    // A cut line holding only blanks has no ID to echo but still gets a bare ?.
    if (!SplitCommandLine(line, cmd)) return tooLong ? "?" : "";
    bool ok = false;
    std::string reply;
    // A cut line or one after quit never reaches Run, so ok stays false and the game is not
    // touched.
    if (!tooLong && !finished_) reply = Run(cmd, ok);
    std::string answer = ok ? "= " : "? ";
    answer += cmd.id;
    if (!cmd.name.empty()) answer += " " + cmd.name;
    if (ok && !reply.empty()) answer += " " + reply;
    return answer;
}

std::string ProtocolSession::Run(const CommandLine& cmd, bool& ok) {
    ok = false;
    const CommandShape* shape = FindCommand(cmd.name);
    if (shape == nullptr || static_cast<int>(cmd.args.size()) != shape->args) return {};
    const std::string& n = cmd.name;
    const auto& a = cmd.args;

    if (n == "list_commands") {
        std::string all;
        for (const CommandShape& c : kCommands) all += (all.empty() ? "" : " ") + std::string(c.name);
        ok = true;
        return all;
    }
    if (n == "quit") {
        // Both flags are set together: this quit is still answered with =, and finished_ affects
        // only the lines after it.
        finished_ = ok = true;
        return {};
    }
    if (n == "name" || n == "version" || n == "author" || n == "license") {
        ok = true;
        if (n == "name") return text::kAppTitle;
        if (n == "version") return text::kVersion;
        return n == "author" ? kAuthor : kLicense;
    }
    if (n == "init") {
        int w = 0, h = 0;
        std::uint64_t seed = 0;
        // All three numbers are read before anything changes, so a refused init leaves the running
        // game, its tree and its seed in place.
        if (!ParseDecimal(a[0], kMinField, kMaxField, w) || !ParseDecimal(a[1], kMinField, kMaxField, h) || w != h ||
            !ParseDecimal(a[2], 0, UINT64_MAX, seed))
            return {};
        game_.NewGame(w);
        chooser_.Forget();
        seed_ = seed;
        hasGame_ = ok = true;
        return {};
    }

    // The rest need a game.
    if (!hasGame_) return {};
    if (n == "undo") {
        ok = game_.Undo();
        // The strong engine's tree grew below a position that is gone.
        if (ok) chooser_.Forget();
        return {};
    }
    int color = 0;
    const int size = game_.Size();
    if (n == "play") {
        int x = 0, y = 0;
        if (!ParseDecimal(a[0], 0, size - 1, x) || !ParseDecimal(a[1], 0, size - 1, y) ||
            !ParseDecimal(a[2], 0, 1, color))
            return {};
        // "0 0 1" places a Green dot, side 2, at crossing (1, 1). The chooser is not told here; it
        // gets the whole game at the next gen_move.
        if (!game_.Play(color + 1, x + 1, y + 1)) return {};
        ok = true;
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(color);
    }
    if (!ParseDecimal(a[0], 0, 1, color)) return {};
    Budget budget;
    budget.timeMs = settings_.defaultTimeMs;
    budget.seed = seed_;
    budget.threads = settings_.threads;
    budget.tuning = settings_.tuning;
    budget.stop = settings_.stop;
    if (n == "gen_move_with_time") {
        // Parsed straight into the budget, in place of the session's default time.
        if (!ParseDecimal(a[1], 1, kMaxThinkMs, budget.timeMs)) return {};
    } else if (n == "gen_move_with_complexity") {
        int complexity = 0;
        if (!ParseDecimal(a[1], 0, 100, complexity)) return {};
        budget.playouts = PlayoutsForComplexity(complexity);
    }
    // Comes last so that it wins over a count just set from the complexity.
    if (settings_.fixedPlayouts > 0) budget.playouts = settings_.fixedPlayouts;
    std::string reply;
    ok = GenMove(color, budget, reply);
    return reply;
}

bool ProtocolSession::GenMove(int color, const Budget& budget, std::string& reply) {
    int col = 0, row = 0;
    if (!chooser_.Choose(game_, color + 1, budget, col, row)) return false;
    // A suggestion off the field or on a taken crossing is refused rather
    // than passed on.
    if (!game_.Free(col, row)) return false;
    // Back to counting from 0: crossing (5, 7) for colour 1 is answered as "4 6 1".
    reply = std::to_string(col - 1) + " " + std::to_string(row - 1) + " " + std::to_string(color);
    return true;
}

}  // namespace kn::match
