/*
 * Turns an engine choice into a player for a match, hiding whether its answers come from a
 * MoveChooser in this process or from another program's text lines. ParseEngineChoice reads the
 * choice, MakePlayer builds the player, and Launch and NewGame come before Played and Choose. The
 * in-process player replays the dots into its own GameRecord and searches on that; the external
 * one turns each dot or question into one command and waits for the answer. Sides and crossings
 * count from 1 in the interface but from 0 in protocol text, so they are shifted on the way out
 * and back.
 */
#include "match/players.h"

#include "match/external_engine.h"
#include "match/game_record.h"
#include "match/move_choice.h"
#include "match/protocol_session.h"

namespace kn::match {

namespace {

// A level or the strong engine, thinking on its own copy of the game.
class BuiltInPlayer final : public Player {
public:
    BuiltInPlayer(EngineKind kind, const PlayerSettings& settings)
        : chooser_(kind, settings.helperThreads), threads_(settings.threads), tuning_(settings.tuning) {}

    bool Launch(std::string&) override { return true; }
    bool NewGame(int size, std::uint64_t seed, std::string& error) override {
        if (!game_.NewGame(size)) {
            error = "cannot start a game on a field of " + std::to_string(size);
            return false;
        }
        // Reached only once the game has accepted the size, so a refused size leaves the chooser
        // and the seed as they were.
        chooser_.Forget();
        seed_ = seed;
        return true;
    }
    bool Played(int side, int col, int row, std::string& error) override {
        if (game_.Play(side, col, row)) return true;
        // Worded with the protocol's coordinates: crossing (5, 7) is reported as "4 6".
        error = "its game refused the dot " + std::to_string(col - 1) + " " + std::to_string(row - 1);
        return false;
    }
    bool Choose(int side, int timeMs, int& col, int& row, std::string& error) override {
        // The playout count stays 0, so the strong engine's think is bounded by timeMs.
        Budget budget;
        budget.timeMs = timeMs;
        budget.seed = seed_;
        budget.threads = threads_;
        budget.tuning = tuning_;
        if (chooser_.Choose(game_, side, budget, col, row)) return true;
        error = "found no dot to play";
        return false;
    }
    bool EndedUnasked(std::chrono::steady_clock::time_point&, std::string&) const override { return false; }

private:
    GameRecord game_;
    MoveChooser chooser_;
    int threads_;
    strong::Tuning tuning_;
    std::uint64_t seed_ = 1;
};

// A program speaking the protocol; started afresh for every game.
class ExternalPlayer final : public Player {
public:
    ExternalPlayer(std::string command, const PlayerSettings& settings)
        : command_(std::move(command)), graceMs_(settings.graceMs) {}

    bool Launch(std::string& error) override { return engine_.Start(command_, error); }
    bool NewGame(int size, std::uint64_t seed, std::string& error) override {
        CommandLine answer;
        const std::string s = std::to_string(size);
        return Ask("init", s + " " + s + " " + std::to_string(seed), graceMs_, answer, error);
    }
    bool Played(int side, int col, int row, std::string& error) override {
        CommandLine answer;
        // Side 2 at (5, 7) goes out as "4 6 1".
        return Ask("play", std::to_string(col - 1) + " " + std::to_string(row - 1) + " " + std::to_string(side - 1),
                   graceMs_, answer, error);
    }
    bool Choose(int side, int timeMs, int& col, int& row, std::string& error) override {
        CommandLine answer;
        const std::string color = std::to_string(side - 1);
        // The wait is longer than the think: with timeMs 1000 and the default grace of 10000 the
        // program has 11000 ms to answer.
        if (!Ask("gen_move_with_time", color + " " + std::to_string(timeMs), timeMs + graceMs_, answer, error))
            return false;
        // X Y, and the colour when it is given.
        const auto& a = answer.args;
        int x = 0, y = 0;
        // A third token must equal the colour asked for as text. Only the form is checked, not the
        // field's bounds: "70 3" comes back as (71, 4) for the caller to judge.
        if (a.size() < 2 || a.size() > 3 || !Number(a[0], x) || !Number(a[1], y) || (a.size() == 3 && a[2] != color)) {
            error = "answered a move that is no move: " + last_;
            return false;
        }
        col = x + 1;
        row = y + 1;
        return true;
    }
    bool EndedUnasked(std::chrono::steady_clock::time_point& when, std::string& why) const override {
        std::string how;
        if (!engine_.EndedByItself(when, how)) return false;
        why = "the program ended by itself (" + how + ")";
        return true;
    }

private:
    // Takes one to three digits and nothing else, neither sign nor blank. The length limit keeps v
    // at 999 or less, so it cannot overflow, and out is written only on success.
    static bool Number(const std::string& t, int& out) {
        if (t.empty() || t.size() > 3) return false;
        int v = 0;
        for (char ch : t) {
            if (ch < '0' || ch > '9') return false;
            v = v * 10 + (ch - '0');
        }
        out = v;
        return true;
    }

    // Sends "ID name args"; true when the answer is "= ID name ...". A
    // program that fails is left as it is: the match drops a player that
    // failed, which stops its program, once it has seen when it failed.
    bool Ask(const std::string& name, const std::string& args, int timeoutMs, CommandLine& answer, std::string& error) {
        // A new ID for each command ties an answer to its question: after "7 play 4 6 1" only an
        // answer carrying 7 is accepted.
        const std::string id = std::to_string(nextId_++);
        const std::string line = id + " " + name + (args.empty() ? "" : " " + args);
        if (!engine_.Ask(line, timeoutMs, last_, error)) {
            error = "on \"" + line + "\": " + error;
            return false;
        }
        CommandLine reply;
        // The splitter names its fields for commands, so an answer's tokens sit one field early:
        // "= 7 gen_move 4 6 1" gives id "=", name "7" and args starting with "gen_move".
        SplitCommandLine(last_, reply);
        // The reply's first token is = or ?, then ID and NAME.
        const bool shaped = reply.name == id && !reply.args.empty() && reply.args[0] == name;
        // The form is tested before the mark, so a stray line or one with an old ID is quoted in
        // the error instead of being taken for a refusal.
        if (!shaped || (reply.id != "=" && reply.id != "?")) {
            error = "on \"" + line + "\" answered \"" + last_ + "\"";
            return false;
        }
        if (reply.id == "?") {
            error = "refused \"" + line + "\"";
            return false;
        }
        answer.id = id;
        answer.name = name;
        // Drops the NAME at the front, so callers see only the values, here "4", "6" and "1".
        answer.args.assign(reply.args.begin() + 1, reply.args.end());
        return true;
    }

    std::string command_;
    int graceMs_;
    ExternalEngine engine_;
    int nextId_ = 1;
    // The last raw answer, kept so that Choose can still quote it after Ask has split it.
    std::string last_;
};

}  // namespace

bool ParseEngineChoice(const std::string& text, EngineChoice& out, std::string& error) {
    // Reset before any test, so after a failure out holds the refused text with the default type;
    // use it only when the result is true.
    out = {};
    out.text = text;
    if (text == "level2") {
        out.type = EngineChoice::Type::Level2;
    } else if (text == "level3") {
        out.type = EngineChoice::Type::Level3;
    } else if (text == "strong") {
        out.type = EngineChoice::Type::Strong;
    } else if (text.rfind("cmd:", 0) == 0 && text.find_first_not_of(" \t", 4) != std::string::npos) {
        // Searching backwards from position 0 can match only at the start, so the test is for a
        // prefix. Something other than blanks must follow: "cmd:" alone is refused, "cmd:prog a"
        // gives "prog a".
        out.type = EngineChoice::Type::Command;
        out.command = text.substr(4);
    } else {
        error = "unknown engine \"" + text + "\" (level2, level3, strong or cmd:PROGRAM ARGS)";
        return false;
    }
    return true;
}

std::unique_ptr<Player> MakePlayer(const EngineChoice& choice, const PlayerSettings& settings) {
    switch (choice.type) {
        case EngineChoice::Type::Level2:
            return std::make_unique<BuiltInPlayer>(EngineKind::Level2, settings);
        case EngineChoice::Type::Level3:
            return std::make_unique<BuiltInPlayer>(EngineKind::Level3, settings);
        case EngineChoice::Type::Strong:
            return std::make_unique<BuiltInPlayer>(EngineKind::Strong, settings);
        case EngineChoice::Type::Command:
            // Leaves the switch for the return below it. The program itself is not started until
            // Launch.
            break;
    }
    return std::make_unique<ExternalPlayer>(choice.command, settings);
}

}  // namespace kn::match
