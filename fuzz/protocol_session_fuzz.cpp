// Fuzz target: the engine protocol. The bytes are the engine's standard
// input, one command per line, answered by a session at level 2 as the
// engine mode answers them; after every line the protocol's rules are
// checked and a broken one aborts: at most one answer per line, "= ID ..."
// or "? ID ..." with the line's own ID and NAME and no line end inside; a
// refused line leaves the game as it was; a played dot adds one dot; an
// undo takes one back; a suggestion names a free crossing of the asked
// colour and places nothing.
// The level's replies are the costly part, so only the first few gen_move*
// lines of an input are answered by the level; the rest are still parsed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
    if (cmd.name == "play" && session.Game().DotCount() != before.DotCount() + 1)
        Broken("a played dot did not add one dot", line, answer);
    if (cmd.name == "undo" && session.Game().DotCount() != before.DotCount() - 1)
        Broken("an undo did not take one dot back", line, answer);
    if (cmd.name.rfind("gen_move", 0) == 0) {
        CommandLine reply;
        SplitCommandLine(answer, reply);
        if (reply.args.size() != 4) Broken("a suggestion is not X Y COLOR", line, answer);
        const int x = std::atoi(reply.args[1].c_str()), y = std::atoi(reply.args[2].c_str());
        if (!session.Game().Free(x + 1, y + 1)) Broken("a suggestion on a crossing that is not free", line, answer);
        // The colour as a number: leading zeros are allowed in the line.
        if (std::atoi(reply.args[3].c_str()) != std::atoi(cmd.args[0].c_str()))
            Broken("a suggestion for the other colour", line, answer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SessionSettings settings;
    settings.kind = EngineKind::Level2;
    settings.helperThreads = 0;
    ProtocolSession session(settings);
    static GameRecord before;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    int suggestions = 0;
    std::size_t at = 0;
    while (at < input.size() && !session.Finished()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        std::string line(input.substr(at, end - at));
        at = end + 1;
        const bool tooLong = line.size() > kMaxLineBytes;
        if (tooLong) line.resize(kMaxLineBytes);
        CommandLine cmd;
        if (SplitCommandLine(line, cmd) && cmd.name.rfind("gen_move", 0) == 0 && ++suggestions > 6) {
            line = cmd.id + " name";  // the level's work per input stays bounded
        }
        Check(session, line, tooLong, before);
    }
    return 0;
}
