// Fuzz target: the engine protocol. The bytes are the engine's standard
// input, one command per line, answered as the engine mode answers them by
// two sessions side by side: one at level 2, one of the strong engine on a
// small fixed playout count (so that its answers are the same on every run
// of an input). After every line the protocol's rules are checked in each
// and a broken one aborts: at most one answer per line, "= ID ..." or
// "? ID ..." with the line's own ID and NAME (byte for byte) and no line end
// inside; a command is taken only when each of its numbers, read exactly,
// is within its range, and its answer gives them back; a refused line leaves
// the game as it was; a played dot adds one dot of its colour where it was
// asked; an undo takes one back; a suggestion names a free crossing of the
// asked colour and places nothing.
// The players' replies are the costly part (a strong playout fills the
// whole field), so only the first few gen_move* lines of an input are
// answered, and on large fields fewer; the rest are still parsed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "match/protocol_session.h"

namespace {

using namespace kn;
using namespace kn::match;

[[noreturn]] void Broken(const std::string& what, const std::string& line, const std::string& answer) {
    std::fprintf(stderr, "protocol rule broken: %s\n  line: %s\n  answer: %s\n", what.c_str(), line.c_str(),
                 answer.c_str());
    std::abort();
}

bool SameBoard(const GameRecord& a, const GameRecord& b) {
    return a.DotCount() == b.DotCount() && std::memcmp(a.State().Board, b.State().Board, sizeof a.State().Board) == 0 &&
           a.State().HistoryCount == b.State().HistoryCount && a.State().FieldCols == b.State().FieldCols;
}

void Check(ProtocolSession& session, const std::string& line, bool tooLong, GameRecord& before) {
    const bool hadGame = session.HasGame();
    before = session.Game();
    const std::string answer = session.Answer(line, tooLong);
    CommandLine cmd;
    const bool any = SplitCommandLine(line, cmd);
    if (!any) {
        if (!answer.empty() && !tooLong) Broken("a blank line was answered", line, answer);
        if (!SameBoard(before, session.Game())) Broken("a blank line changed the game", line, answer);
        return;
    }
    if (answer.find('\n') != std::string::npos || answer.find('\r') != std::string::npos)
        Broken("a line end inside the answer", line, answer);
    const std::string head = std::string(answer.substr(0, 2));
    if (head != "= " && head != "? ") Broken("an answer neither = nor ?", line, answer);
    std::string expected = cmd.id + (cmd.name.empty() ? "" : " " + cmd.name);
    if (answer.compare(2, expected.size(), expected) != 0) Broken("the answer's ID or NAME", line, answer);
    const bool ok = head == "= ";
    const bool changes = cmd.name == "play" || cmd.name == "undo" || cmd.name == "init";
    if ((!ok || !changes) && !SameBoard(before, session.Game())) Broken("the game changed", line, answer);
    if (ok && !hadGame && cmd.name != "init" && changes) Broken("a game changed before init", line, answer);
    if (ok && cmd.name == "init" && session.Game().DotCount() != 0) Broken("init left dots", line, answer);
    if (!ok) return;
    // What was taken, its numbers read exactly here as well.
    const int size = before.Size();
    int x = 0, y = 0, color = 0;
    if (cmd.name == "init") {
        int w = 0, h = 0;
        std::uint64_t seed = 0;
        if (!ParseDecimal(cmd.args[0], kMinField, kMaxField, w) ||
            !ParseDecimal(cmd.args[1], kMinField, kMaxField, h) || w != h ||
            !ParseDecimal(cmd.args[2], 0, UINT64_MAX, seed))
            Broken("an init taken with a size or seed out of range", line, answer);
        if (session.Game().Size() != w) Broken("init made another size", line, answer);
    }
    if (cmd.name == "play") {
        if (!hadGame || !ParseDecimal(cmd.args[0], 0, size - 1, x) || !ParseDecimal(cmd.args[1], 0, size - 1, y) ||
            !ParseDecimal(cmd.args[2], 0, 1, color))
            Broken("a dot taken off the field or of no colour", line, answer);
        if (answer.substr(2) !=
            cmd.id + " play " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(color))
            Broken("a played dot answered with other numbers", line, answer);
        if (session.Game().DotCount() != before.DotCount() + 1)
            Broken("a played dot did not add one dot", line, answer);
        if (!before.Free(x + 1, y + 1) || session.Game().State().Board[x + 1][y + 1] != color + 1)
            Broken("the dot is not where it was asked, or not of its colour", line, answer);
    }
    if (cmd.name == "undo" && session.Game().DotCount() != before.DotCount() - 1)
        Broken("an undo did not take one dot back", line, answer);
    if (cmd.name.rfind("gen_move", 0) == 0) {
        if (!ParseDecimal(cmd.args[0], 0, 1, color)) Broken("a suggestion for no colour", line, answer);
        int limit = 0;
        if (cmd.name == "gen_move_with_time" && !ParseDecimal(cmd.args[1], 1, kMaxThinkMs, limit))
            Broken("a think taken with a time out of range", line, answer);
        if (cmd.name == "gen_move_with_complexity" && !ParseDecimal(cmd.args[1], 0, 100, limit))
            Broken("a think taken with a complexity out of range", line, answer);
        CommandLine reply;
        SplitCommandLine(answer, reply);
        int shown = 0;
        if (reply.args.size() != 4 || !ParseDecimal(reply.args[1], 0, size - 1, x) ||
            !ParseDecimal(reply.args[2], 0, size - 1, y) || !ParseDecimal(reply.args[3], 0, 1, shown))
            Broken("a suggestion is not X Y COLOR on the field", line, answer);
        if (!session.Game().Free(x + 1, y + 1)) Broken("a suggestion on a crossing that is not free", line, answer);
        if (shown != color) Broken("a suggestion for the other colour", line, answer);
    }
}

SessionSettings Players(EngineKind kind) {
    SessionSettings settings;
    settings.kind = kind;
    settings.helperThreads = 0;
    settings.threads = 1;
    settings.fixedPlayouts = 8;
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GameRecord before;  // large: kept between inputs
    ProtocolSession level(Players(EngineKind::Level2)), strong(Players(EngineKind::Strong));
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // At most six suggestions, and those of two on 63 x 63 at most.
    int suggestions = 0, crossings = 2 * kMaxField * kMaxField;
    std::size_t at = 0;
    while (at < input.size() && !level.Finished()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        std::string line(input.substr(at, end - at));
        at = end + 1;
        const bool tooLong = line.size() > kMaxLineBytes;
        if (tooLong) line.resize(kMaxLineBytes);
        CommandLine cmd;
        if (SplitCommandLine(line, cmd) && cmd.name.rfind("gen_move", 0) == 0) {
            const int size = level.HasGame() ? level.Game().Size() : 0;
            if (++suggestions > 6 || (crossings -= size * size) < 0)
                line = cmd.id + " name";  // the players' work per input stays bounded
        }
        for (ProtocolSession* session : {&level, &strong}) Check(*session, line, tooLong, before);
        if (level.Finished() != strong.Finished()) Broken("one session quit alone", line, "");
        if (IsQuit(line, tooLong) != level.Finished()) Broken("a quit not known as one", line, "");
    }
    return 0;
}
