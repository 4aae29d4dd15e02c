// krannovelt-cli: the game's turn cycle and loader without a window, for
// scripting, analysis and benchmarks.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/engine_mode.h"
#include "cli/match_command.h"
#include "cli/outline_recorder.h"
#include "cli/review_command.h"
#include "cli/sgf_commands.h"
#include "core/game_state.h"
#include "core/levels.h"
#include "core/platform.h"
#include "core/texts.h"
#include "game/main_window.h"
#include "game/menu_commands.h"
#include "game/turn_cycle.h"
#include "history/saved_game.h"
#include "view/field.h"

namespace {

using namespace kn;

// Goes to standard output when help is asked for, and to standard error after a missing or unknown
// command. Its limits and defaults are plain text, so a change to a check in the code has to be
// repeated here by hand.
constexpr const char* kUsage =
    "Usage:\n"
    "  krannovelt-cli play [--size N] [--level 2|3|4] [--fast] [--human red|green] [--save FILE] MOVE...\n"
    "      Plays a new game on an N x N field (default 15, 10..63) against the computer at the\n"
    "      given level (default 2; 4 is the strong level, 1 s a dot). --fast ticks the best-speed\n"
    "      switch (the strong level then thinks a quarter of the time); --human green lets the\n"
    "      human play Green, so the computer plays Red. Each MOVE is C,R (column, row, from 1):\n"
    "      one press on that crossing. Prints one line per press, then the board, the score and\n"
    "      the outline of every capture. --save FILE also writes the game to FILE.knv (to FILE\n"
    "      when it ends in .knv); a name that is a folder or ends in a slash (dd/, .) is refused.\n"
    "  krannovelt-cli replay FILE\n"
    "      Loads a saved game and prints its board, score and captures.\n"
    "  krannovelt-cli sgf-export FILE.knv OUT.sgf\n"
    "      Writes a saved game, up to its current step, as an SGF record (GM[40]; fields up to 52).\n"
    "  krannovelt-cli sgf-import IN.sgf OUT.knv\n"
    "      Replays the main line of an SGF record by this game's rules and saves it as a game for\n"
    "      two players. A refused record is named with its node on stderr, exit status 2.\n"
    "  krannovelt-cli engine [--level 2|3] [--time MS] [--threads T]\n"
    "      Speaks the engine protocol on standard input and output, one command per line\n"
    "      (list_commands lists them): the strong level, or with --level the reply of\n"
    "      «Кретин» (2) or «Чуть умнее» (3). --time is gen_move's thinking time (default 1000);\n"
    "      it and gen_move_with_time take 1..600000 ms. A quit or the end of the input sent\n"
    "      during a think stops it at once: its answer, then the lines sent meanwhile, in order.\n"
    "  krannovelt-cli match --red ENGINE --green ENGINE [--games N] [--size S] [--time MS]\n"
    "          [--red-time MS] [--green-time MS] [--moves M] [--openings K] [--seed N]\n"
    "          [--save DIR] [--jobs J] [--threads T] [--timeout MS]\n"
    "      Plays N games (default 2) between two engines, ENGINE being level2, level3, strong\n"
    "      or cmd:PROGRAM ARGS (a program speaking the engine protocol). Each opening of K\n"
    "      random dots per side is played twice, colours swapped; --moves M scores a game by\n"
    "      its captures once each side has M dots. J games at once; --save writes each game\n"
    "      as DIR/game-NNN.knv. --time is each move's time (default 1000), --red-time and\n"
    "      --green-time one engine's; --threads the strong level's threads (default 1);\n"
    "      --timeout how much longer a program may take to answer (default 10000 ms).\n"
    "      Prints wins, draws, losses, score, Elo and the slowest move per engine.\n"
    "  krannovelt-cli review FILE.knv|FILE.sgf [--playouts N] [--threads T] [--threshold P]\n"
    "          [--svg OUT.svg] [--csv OUT.csv]\n"
    "      The strong engine reads the game up to its current step, N playouts a position\n"
    "      (default 20000) on T threads (default 2; the same N, T and game give the same review)\n"
    "      and prints one line a dot: number, side, crossing, Red's share of wins after it, and\n"
    "      for a mistake (its side's share fell by P points or more, default 15) the better\n"
    "      crossing and the share it kept; then each side's mistakes and average loss per dot.\n"
    "      --svg writes the chart, --csv the table\n"
    "      (dot,side,col,row,red_share,mistake,better_col,better_row).\n"
    "      For example: krannovelt-cli review game.knv --svg game.svg\n"
    "  Environment: KN_ENGINE_* change the strong engine's search in engine and match (default):\n"
    "      KN_ENGINE_C (exploration, 0.6), KN_ENGINE_REXP (exploration with RAVE, 0.2),\n"
    "      KN_ENGINE_RAVE (0 or 1), KN_ENGINE_RBIAS (RAVE's bias, 0.002), KN_ENGINE_RADIUS (tree\n"
    "      moves this near a dot, 1), KN_ENGINE_PRADIUS (playout crossings this near a dot, 2),\n"
    "      KN_ENGINE_CUT (playout length in dots, 0: to the full board), KN_ENGINE_BLOCK (0 or 1),\n"
    "      KN_ENGINE_PRIOR (prior visits, 8), KN_ENGINE_SCOREW (score's share of a playout, 0),\n"
    "      KN_ENGINE_GUARD, KN_ENGINE_LADDER, KN_ENGINE_KOMI (the root's blunder check, ladder\n"
    "      solver and dynamic komi, 0 or 1, all 1), KN_ENGINE_MEMORY (the memory in MB all the\n"
    "      strong engine's trees may hold together, whatever the threads, 8 to 65536, 256; the\n"
    "      window keeps 256), KN_ENGINE_RECYCLE (a full tree recycles its least visited nodes\n"
    "      rather than stop growing, 0 or 1, 1).\n"
    "  krannovelt-cli --help\n";

// The window's host without a window: texts and menu states in memory,
// dialogs answered by the tool.
class CliHost final : public BasicHost {
public:
    // The answers to the two file dialogs. They must be set before the click handler that asks:
    // Replay fills openName ahead of LoadGClick, Play fills saveName ahead of SaveGClick.
    std::optional<std::string> openName, saveName;
    // What the game would have shown in a message box. Play and Replay take a message left here by
    // a save or a load as its failure.
    std::vector<std::string> messages;

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    // Nobody is there to ask, so a question is answered with yes and the run never waits.
    bool Confirm(const std::string&) override { return true; }
    std::optional<std::string> AskSaveFileName() override { return saveName; }
    std::optional<std::string> AskOpenFileName() override { return openName; }
};

// Returns the exit status, so a caller can report and leave in one statement: return Fail(...).
int Fail(const std::string& message) {
    std::cerr << "error: " << message << "\n";
    return 2;
}

bool ParseNumber(const char* text, int& out) {
    // At most four digits keeps the value at 9999 or below, so the sum cannot overflow. Signs,
    // blanks and an empty text are refused, and out keeps its old value on failure.
    if (*text == 0 || std::strlen(text) > 4) return false;
    int v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
    }
    out = v;
    return true;
}

// Splits at the first comma, so "10,12" gives column 10 and row 12, while "3,4,5" fails because
// "4,5" is not a number. Only the form is checked here; Play checks that the crossing is on the
// field. When just the row is bad, c has already been written.
bool ParseMove(const std::string& text, int& c, int& r) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    return ParseNumber(text.substr(0, comma).c_str(), c) && ParseNumber(text.substr(comma + 1).c_str(), r);
}

void PrintPosition(const GameState& s, const std::vector<cli::CaptureOutline>& outlines) {
    std::printf("board\n");
    for (int r = 1; r <= s.FieldRows; ++r) {
        std::string row;
        // Board is indexed by column first and counts from 1, so the row loop is the outer one to
        // print lines as seen on the field. Each cell becomes one character, which holds as long
        // as cell values stay within 0 to 9.
        for (int c = 1; c <= s.FieldCols; ++c) row += static_cast<char>('0' + s.Board[c][r]);
        std::printf("%s\n", row.c_str());
    }
    std::printf("score %d:%d\n", s.CapturedRed, s.CapturedGreen);
    for (const auto& o : outlines) {
        std::printf("capture %d:", o.side);
        for (const auto& [c, r] : o.crossings) std::printf(" %d,%d", c, r);
        std::printf("\n");
    }
}

// The levels' numbers as a choice: "2 or 3".
std::string LevelNumbers() {
    std::string text;
    for (int k = 0; k < kLevelCount; ++k) {
        // The last separator is " or ", the earlier ones are commas: levels 2, 3 and 4 give "2, 3
        // or 4".
        if (k > 0) text += k + 1 == kLevelCount ? " or " : ", ";
        text += std::to_string(kLevels[k].number);
    }
    return text;
}

// Plays by calling the same handlers a window would call, with CliHost answering the dialogs and
// the recorder standing in as the canvas. All options are checked before the game is set up; moves
// are only collected there and checked one at a time as their turn comes.
int Play(int argc, char** argv) {
    int size = 15, level = kDefaultLevel;
    bool fast = false, humanGreen = false;
    std::optional<std::string> saveFile;
    std::vector<std::string> moves;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option or a move. Null means the option came last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--size") {
            const char* v = value();
            if (!v || !ParseNumber(v, size) || size < kMinField || size > kMaxField)
                return Fail("--size needs a number from 10 to 63");
        } else if (a == "--level") {
            const char* v = value();
            // ParseNumber alone would let any number up to 9999 through; FindLevel limits it to
            // levels that exist.
            if (!v || !ParseNumber(v, level) || FindLevel(level) == nullptr)
                return Fail("--level needs " + LevelNumbers());
        } else if (a == "--fast") {
            fast = true;
        } else if (a == "--human") {
            const char* v = value();
            if (!v || (std::strcmp(v, "red") != 0 && std::strcmp(v, "green") != 0))
                return Fail("--human needs red or green");
            humanGreen = std::strcmp(v, "green") == 0;
        } else if (a == "--save") {
            const char* v = value();
            if (!v) return Fail("--save needs a file name");
            if (*v == 0) return Fail("--save needs a file name, not an empty one");
            // Refused here, before the first press, rather than after a whole game has been played
            // and printed.
            if (NamesAFolder(v) || std::filesystem::is_directory(v)) return Fail(std::string("--save needs a file name, not a folder: ") + v);
            saveFile = v;
        } else if (!a.empty() && a[0] == '-') {
            // Anything that starts with a dash counts as an option, so "-1,3" is reported as an
            // unknown option and not as a bad move.
            return Fail("unknown option " + a + " (see --help)");
        } else {
            moves.push_back(a);
        }
    }

    auto s = std::make_unique<GameState>();
    CliHost host;
    cli::OutlineRecorder recorder(*s);
    host.UseCanvas(recorder);
    FormCreate(*s, host);
    FormPaint(*s, host);
    // The size has to be set before DrawField so that the field is drawn with it. The cast loses
    // nothing, as size is either 15 or within kMinField to kMaxField.
    s->FieldCols = s->FieldRows = static_cast<std::uint8_t>(size);
    DrawField(*s, host, false);
    // The dereference relies on the check at --level; without that option it relies on
    // kDefaultLevel being a level FindLevel knows.
    LevelClick(*s, host, *FindLevel(level));
    if (fast) BistrClick(*s, host);
    if (humanGreen) s->CurrentPlayer = 2;
    // The setup above draws through the recorder as well, so whatever it gathered is dropped and
    // the final list holds only captures from the moves.
    recorder.outlines.clear();

    for (const auto& m : moves) {
        int c = 0, r = 0;
        // HistoryCount still holds the turns finished before this press, so the error message
        // names the turn being tried: after two turns it says turn 3.
        const int turn = s->HistoryCount + 1;
        // A bad or illegal move ends the run at once: the lines of the earlier turns are already
        // printed, but neither the board nor the save file follows.
        if (!ParseMove(m, c, r)) return Fail("bad move " + m + " (expected C,R)");
        // OnField has to come first: a move may hold numbers up to 9999, and Board may be indexed
        // only once the crossing is known to be on the field.
        if (!OnField(*s, c, r) || s->Board[c][r] != CellEmpty)
            return Fail("illegal move " + std::to_string(c) + "," + std::to_string(r) + " at turn " +
                        std::to_string(turn));
        // Read before the press, so it names the side that pressed whatever the handler does to
        // CurrentPlayer.
        const int human = s->CurrentPlayer;
        // The handler expects a mouse position, so the crossing is turned into pixels.
        FormMouseDown(*s, host, MouseButton::Left, CrossingPixel(*s, c), CrossingPixel(*s, r));
        const int t = s->HistoryCount;
        // The sides are 1 and 2, so 3 minus one gives the other: 1 becomes 2 and 2 becomes 1.
        const int computer = 3 - human;
        std::string reply = "-";
        // Columns count from 1, so a zero in the log means the computer placed no dot this turn,
        // and the reply stays "-".
        if (s->MoveLogX[t][computer] != 0)
            reply = std::to_string(s->MoveLogX[t][computer]) + "," + std::to_string(s->MoveLogY[t][computer]);
        std::printf("turn %d: human %d,%d computer %s score %d:%d\n", t, c, r, reply.c_str(), s->CapturedRed,
                    s->CapturedGreen);
    }
    PrintPosition(*s, recorder.outlines);

    if (saveFile) {
        host.saveName = *saveFile;
        // Messages from the moves are dropped first, so one found after SaveGClick comes from the
        // save. It then becomes the error text and the exit status is 2, although the game has
        // already been printed.
        host.messages.clear();
        SaveGClick(*s, host);
        if (!host.messages.empty()) return Fail(host.messages.back());
    }
    return 0;
}

// Loads through the same handler as the window's open command and prints the result with
// PrintPosition, so its output from "board" on has the same form as Play's.
int Replay(int argc, char** argv) {
    if (argc != 1) return Fail("replay needs exactly one file name (see --help)");
    auto s = std::make_unique<GameState>();
    CliHost host;
    cli::OutlineRecorder recorder(*s);
    host.UseCanvas(recorder);
    FormCreate(*s, host);
    FormPaint(*s, host);
    // Cleared after the empty form is painted and before the load, so the printed captures are
    // those drawn while the saved game is loaded.
    recorder.outlines.clear();
    host.openName = argv[0];
    LoadGClick(*s, host);
    // Any message during the load counts as a refusal, and nothing of the position is printed.
    if (!host.messages.empty()) return Fail("bad file");
    PrintPosition(*s, recorder.outlines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    // Help is recognised only as the command or right after it. In "play 3,4 --help" the word
    // reaches Play, which refuses it as an unknown option.
    const auto asksHelp = [](const std::string& a) { return a == "--help" || a == "-h"; };
    // "krannovelt-cli match --help" is what people type first; it gets the same usage.
    if (asksHelp(command) || (argc > 2 && asksHelp(argv[2]))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Each command gets the arguments after its own name, so its index 0 is argv[2] here, and its
    // return value becomes the exit status.
    if (command == "play") return Play(argc - 2, argv + 2);
    if (command == "replay") return Replay(argc - 2, argv + 2);
    if (command == "sgf-export") return kn::cli::SgfExport(argc - 2, argv + 2);
    if (command == "sgf-import") return kn::cli::SgfImport(argc - 2, argv + 2);
    if (command == "engine") return cli::RunEngineMode(argc - 2, argv + 2);
    if (command == "match") return cli::RunMatchCommand(argc - 2, argv + 2);
    if (command == "review") return cli::RunReviewCommand(argc - 2, argv + 2);
    std::cerr << "error: unknown command " << command << "\n" << kUsage;
    return 2;
}
