// krannovelt-engine-bench: the strong engine's playout speed, and quick
// engine-against-level games for tuning.
//
//   krannovelt-engine-bench speed [--seconds S]
//       playouts per second per thread on empty, middle and crowded
//       positions of 15 x 15, 30 x 30 and 63 x 63 fields (one thread).
//   krannovelt-engine-bench duel --level 2|3 [--games N] [--size S] [--ms T] [--moves M]
//                                [--threads K] [--seed N]
//       the strong engine against a level, colours alternating, every game
//       opened with two random dots per side; prints each game's score.
//   krannovelt-engine-bench memory [--size S] [--ms T] [--threads K] [--moves M]
//       the process's peak memory (resident high-water mark) for M thinks
//       of T ms (default one of 20000) by the strong engine on an S x S
//       field opened with two dots per side, «Чуть умнее» answering each;
//       one case per run, as the mark only grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "computer/candidates.h"
#include "computer/computer_move.h"
#include "core/game_state.h"
#include "engine/board.h"
#include "engine/search_tree.h"
#include "engine/strong_engine.h"
#include "view/place_dot.h"

namespace {

using namespace kn;
using Clock = std::chrono::steady_clock;

// Places side's dot as a two-player press would: its own log record.
void Play(GameState& s, int side, int c, int r) {
    // Appends one record to the game log for this single dot, so a game of N calls holds N
    // records. The index is raised first because the lines below write into the new record, and
    // HistoryPos follows it so that the new record is the latest one.
    NullCanvas canvas;
    ++s.HistoryCount;
    s.HistoryPos = s.HistoryCount;
    s.LastWasTurn = 1;
    // Both sides' entries start at 0. Board columns count from 1, so a 0 column marks a side that
    // placed no dot in this record.
    s.MoveLogX[s.HistoryCount][1] = s.MoveLogX[s.HistoryCount][2] = 0;
    s.MoveLogY[s.HistoryCount][1] = s.MoveLogY[s.HistoryCount][2] = 0;
    s.MoveLogFirst[s.HistoryCount] = 0;
    s.PlacedCol = static_cast<std::uint8_t>(c);
    s.PlacedRow = static_cast<std::uint8_t>(r);
    // The area has to take in the new dot before anything below runs, since CountCaptured at the
    // end is given the area's bounds.
    GrowArea(s, c, r);
    RebuildCandidates(s);
    PlaceDot(s, canvas, side, c, r);
    MarkCandidatesAround(s, c, r);
    CountCaptured(s, s.AreaLeft, s.AreaTop, s.AreaRight, s.AreaBottom);
}

// The field size is stored before ResetGame runs, so the reset already sees it. It is kept in
// eight bits.
std::unique_ptr<GameState> NewGame(int size) {
    auto s = std::make_unique<GameState>();
    s->FieldCols = s->FieldRows = static_cast<std::uint8_t>(size);
    ResetGame(*s);
    return s;
}

// A linear congruential generator whose state is the caller's x, wrapping modulo 2^64. The low
// bits of such a state repeat quickly, so the result is taken from the upper 31. It lies in 0 to n
// - 1, and n must be positive.
int Random(std::uint64_t& x, int n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((x >> 33) % static_cast<std::uint64_t>(n));
}

// A position `dots` dots into a random game.
// Two random dots per side near the middle of a size x size field; the
// side to move next.
int PlayOpening(GameState& s, int size, std::uint64_t& x) {
    // Sides 1 and 2 alternate over four dots, so each gets two and side 1 is returned as the next
    // to move.
    int side = 1;
    for (int k = 0; k < 4; ++k) {
        int c, r;
        do {
            // Draws from a 5 x 5 block: on a 15 field 15 / 2 - 2 = 5, giving columns and rows 5 to
            // 9. Its 25 crossings leave room for four dots, so the retry ends. The size must be at
            // least 6 for the block to start at column 1.
            c = size / 2 - 2 + Random(x, 5);
            r = size / 2 - 2 + Random(x, 5);
        } while (s.Board[c][r] != CellEmpty);
        Play(s, side, c, r);
        side = 3 - side;
    }
    return side;
}

// The seed is a copy advanced here, so equal arguments give the same position. BoardFull is asked
// before each dot because the redraw below ends only if an empty crossing is left.
std::unique_ptr<GameState> RandomPosition(int size, int dots, std::uint64_t seed) {
    auto s = NewGame(size);
    int side = 1;
    for (int k = 0; k < dots && !BoardFull(*s); ++k) {
        int c, r;
        do {
            c = 1 + Random(seed, size);
            r = 1 + Random(seed, size);
        } while (s->Board[c][r] != CellEmpty);
        Play(*s, side, c, r);
        side = 3 - side;
    }
    return s;
}

int Speed(double seconds) {
    std::printf("%-8s %-8s %14s %12s\n", "field", "phase", "playouts/s", "us/playout");
    for (const int size : {15, 30, 63}) {
        const int cells = size * size;
        const struct {
            const char* name;
            int dots;
        } phases[] = {{"empty", 0}, {"middle", cells / 4}, {"crowded", cells * 3 / 5}};
        for (const auto& ph : phases) {
            // The seed depends on the size alone, so every run measures the same positions, and a
            // new engine for each keeps one measurement from feeding the next.
            auto s = RandomPosition(size, ph.dots, 12345 + size);
            strong::Engine engine;
            strong::Limits lim;
            lim.threads = 1;
            lim.timeMs = static_cast<int>(seconds * 1000);
            // Side 1 starts and the sides alternate, so parity gives the side to move. On a 15
            // field, middle has 225 / 4 = 56 dots and side 1 moves; crowded has 135 and side 2
            // moves.
            const int side = ph.dots % 2 == 0 ? 1 : 2;
            const strong::Suggestion sug = engine.Think(*s, side, lim);
            // Divides by the time the engine reports, not the time it was allowed. A rate of 20000
            // playouts/s prints as 50 us each.
            const double rate = sug.playouts / (sug.elapsedMs / 1000.0);
            std::printf("%-8d %-8s %14.0f %12.1f\n", size, ph.name, rate, 1e6 / rate);
        }
    }
    return 0;
}

int Duel(int level, int games, int size, int ms, int moves, int threads, std::uint64_t seed) {
    int wins = 0, draws = 0, losses = 0, slowest = 0;
    for (int g = 0; g < games; ++g) {
        auto s = NewGame(size);
        s->SkillLevel = static_cast<std::uint8_t>(level);
        // Games 0 and 1 share a seed, games 2 and 3 the next one. Each opening is thus played
        // twice with the strong engine's colour swapped, which evens out a lucky start.
        std::uint64_t x = seed + static_cast<std::uint64_t>(g / 2) * 7919;
        const int strongSide = g % 2 == 0 ? 1 : 2;
        int side = PlayOpening(*s, size, x);
        strong::Engine engine;
        strong::Limits lim;
        lim.timeMs = ms;
        lim.threads = threads;
        // Indexed by side, with entry 0 unused. It starts at 2 for the opening dots, so a limit of
        // 30 moves leaves 28 for each side to choose; a limit of 0 plays until the board is full.
        int placed[3] = {2, 2, 2};
        while (!BoardFull(*s) && (moves == 0 || placed[side] < moves)) {
            int c, r;
            if (side == strongSide) {
                const strong::Suggestion sug = engine.Think(*s, side, lim);
                c = sug.col;
                r = sug.row;
                if (sug.elapsedMs > slowest) slowest = sug.elapsedMs;
            } else {
                // PickReply answers the player who has just moved, so the other side is made
                // current before asking for this side's dot.
                s->CurrentPlayer = static_cast<std::uint8_t>(3 - side);
                const ReplyPick pick = PickReply(*s, false, nullptr);
                c = pick.col;
                r = pick.row;
                // When the level's pick cannot be played, the first empty crossing is taken,
                // column by column. A full column leaves r at size + 1, so the outer loop goes on;
                // otherwise both loops stop with c and r on the find.
                if (!OnField(*s, c, r) || s->Board[c][r] != CellEmpty) {
                    for (c = 1; c <= size; ++c) {
                        for (r = 1; r <= size; ++r)
                            if (s->Board[c][r] == CellEmpty) break;
                        if (r <= size) break;
                    }
                }
            }
            // An occupied crossing ends the whole duel with status 1, as playing on would spoil
            // the scores.
            if (s->Board[c][r] != CellEmpty) {
                std::fprintf(stderr, "illegal move %d,%d by side %d\n", c, r, side);
                return 1;
            }
            Play(*s, side, c, r);
            ++placed[side];
            side = 3 - side;
        }
        // The counts are of dots lost by each colour, so the lead is the opponent's losses minus
        // the engine's own. With 3 red and 5 green captured, a red engine leads by 2.
        const int strongLead = strongSide == 1 ? s->CapturedGreen - s->CapturedRed : s->CapturedRed - s->CapturedGreen;
        if (strongLead > 0)
            ++wins;
        else if (strongLead < 0)
            ++losses;
        else
            ++draws;
        if (std::getenv("KN_SHOW")) {
            for (int r = 1; r <= size; ++r) {
                // The mask keeps the index within the eight characters for whatever value a cell
                // holds.
                for (int c = 1; c <= size; ++c) std::putchar(".xo#@56-"[s->Board[c][r] & 7]);
                std::putchar('\n');
            }
        }
        std::printf("game %d strong=%s score %d:%d lead %d  [%d-%d-%d]\n", g + 1, strongSide == 1 ? "red" : "green",
                    s->CapturedRed, s->CapturedGreen, strongLead, wins, draws, losses);
        std::fflush(stdout);
    }
    std::printf("strong: %d wins, %d draws, %d losses of %d; slowest move %d ms of %d\n", wins, draws, losses, games,
                slowest, ms);
    return 0;
}

// The process's resident memory now and at its highest, in kB (Linux's
// /proc/self/status; 0 where it is not there).
struct Resident {
    long nowKb = 0, peakKb = 0;
};

Resident ReadResident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Both labels are six characters long; atol then skips the blanks and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) r.nowKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) r.peakKb = std::atol(line.c_str() + 6);
    }
    return r;
}

int Memory(int size, int ms, int threads, int moves) {
    auto s = NewGame(size);
    s->SkillLevel = 3;
    std::uint64_t x = 1;
    int side = PlayOpening(*s, size, x);
    // Read after the opening but before the engine exists, so the difference from the later
    // reading covers the thinking.
    const Resident before = ReadResident();
    strong::Engine engine;
    strong::Limits lim;
    lim.timeMs = ms;
    lim.threads = threads;
    std::uint64_t playouts = 0;
    std::size_t peakBytes = 0;
    int thought = 0;
    for (; thought < moves && !BoardFull(*s); ++thought) {
        const strong::Suggestion sug = engine.Think(*s, side, lim);
        playouts += sug.playouts;
        // Sampled after each think, and the largest is kept, since a later tree may be smaller
        // than an earlier one.
        peakBytes = std::max(peakBytes, engine.MemoryBytes());
        Play(*s, side, sug.col, sug.row);
        side = 3 - side;
        if (BoardFull(*s)) break;
        s->CurrentPlayer = static_cast<std::uint8_t>(3 - side);
        const ReplyPick pick = PickReply(*s, false, nullptr);
        // Unlike in a duel, an unusable reply simply ends the run, and the figures so far are
        // still printed.
        if (!OnField(*s, pick.col, pick.row) || s->Board[pick.col][pick.row] != CellEmpty) break;
        Play(*s, side, pick.col, pick.row);
        side = 3 - side;
    }
    // The engine is still alive here, so memory it holds counts in the final figure.
    const Resident after = ReadResident();
    std::printf("field %d x %d, %d thinks of %d ms on %d threads, %llu playouts\n", size, size, thought, ms, threads,
                static_cast<unsigned long long>(playouts));
    std::printf("resident before %ld MB, at the end %ld MB, peak %ld MB\n", before.nowKb / 1024, after.nowKb / 1024,
                after.peakKb / 1024);
    std::printf("the trees' accounted memory: peak %.1f MB of the bound's %d MB\n", peakBytes / 1048576.0,
                lim.tuning.memoryMb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: krannovelt-engine-bench speed|duel|memory [options]\n");
        return 2;
    }
    const std::string mode = argv[1];
    double seconds = 1;
    int level = 3, games = 10, size = 15, ms = 500, moves = 0, threads = 2;
    // These tell a given value from a default, because memory mode has its own defaults: 20000 ms
    // and 8 threads instead of 500 and 2.
    bool msGiven = false, threadsGiven = false;
    std::uint64_t seed = 1;
    // Options are read as name and value pairs after the mode, hence the step of two.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        const char* v = argv[i + 1];
        if (o == "--seconds")
            seconds = std::atof(v);
        else if (o == "--level")
            level = std::atoi(v);
        else if (o == "--games")
            games = std::atoi(v);
        else if (o == "--size")
            size = std::atoi(v);
        else if (o == "--ms")
            ms = std::atoi(v), msGiven = true;
        else if (o == "--moves")
            moves = std::atoi(v);
        else if (o == "--threads")
            threads = std::atoi(v), threadsGiven = true;
        else if (o == "--seed")
            seed = std::strtoull(v, nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n", o.c_str());
            return 2;
        }
    }
    if (mode == "speed") return Speed(seconds);
    if (mode == "duel") return Duel(level, games, size, ms, moves, threads, seed);
    if (mode == "memory")
        return Memory(size, msGiven ? ms : 20000, threadsGiven ? threads : 8, moves > 0 ? moves : 1);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
