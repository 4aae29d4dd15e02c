// The game review: the strong engine reads a whole game and tells, dot by
// dot, who was winning, which dots were mistakes and what would have been
// better.
//
// The game is replayed from an empty field by the game's rules
// (match::GameRecord), and the engine thinks once on every position on the
// way: on the empty field, after dot 1, after dot 2, ..., after the last
// dot, each time for the side whose dot comes next (after the last dot, the
// other side). Its answer gives two things at once: the position's value
// (turned into Red's share) and its chosen dot, the better dot for the dot
// actually played there. The value is halfway between the chosen dot's
// share, which flatters the side to move (it is the best of many noisy
// shares: on the benchmark's game at 5,000 playouts every dot then seems
// to lose 4.3 points), and the share over all the dots the search tried,
// which wrongs it as much (0.1 points a dot: mistakes vanish); halfway a
// dot loses 1.4 points, and the thrown-away captures of the tests are
// still found. So the
// share before dot k is the share after dot k - 1, and the fall of the
// mover's share from one point of the chart to the next is what dot k
// cost. A full board needs no thinking: the score decides (1, 0, or 0.5 for
// a draw).
//
// The engine thinks with a fixed playout count and seed and keeps its tree
// from one position to the next (the subtree below the dot just played,
// whose visits count towards the next position's count), so the same game
// with the same count, threads and seed gives the same review every time,
// and a position that the last one already searched costs only the
// playouts it lacks.
//
// A mistake is a dot after which its side's share fell by at least the
// threshold, unless the engine would have played that dot itself. The
// threshold does not change what the engine found: MarkMistakes applies
// another one to the same review.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/game_record.h"

namespace kn::review {

struct Settings {
    std::uint64_t playouts = 20000;  // per position, those kept from the last position included
    int threads = 2;                 // the engine's trees and threads; part of what fixes the figures
    std::uint64_t seed = 1;
    double threshold = 0.15;  // a mistake: the mover's share fell by at least this much
    // Keep the tree from one position to the next (false: every position
    // from a fresh tree, for the benchmark's comparison).
    bool keepTree = true;
    // A position's value mixes the share of the engine's chosen dot with
    // the share over every dot its search tried (see above): rootWeight
    // is the second's part.
    double rootWeight = 0.5;
};

struct ReviewedDot {
    int side = 0, col = 0, row = 0;  // the dot played, col and row from 1
    double redShare = 0.5;           // Red's share of wins after it, 0..1
    double redShareBefore = 0.5;     // Red's share before it: what the better dot kept
    int betterCol = 0, betterRow = 0;  // the engine's choice in the position before it
    bool mistake = false;
};

struct GameReview {
    int size = 0;
    std::vector<ReviewedDot> dots;  // dot k (from 1) is dots[k - 1]
    bool complete = false;          // false: cancelled, dots holds those reviewed so far
};

// Called on the calling thread while the engine thinks, with the share of
// the whole review done (0..100); false cancels the review at once.
using Progress = std::function<bool(int percent)>;

// The dots of turns 1..HistoryPos of s in the order they were played.
std::vector<match::PlayedDot> PlayedDots(const GameState& s);

// Reviews the game of `dots` on a size x size field. False, with the
// message to show, when a dot cannot be played there (nothing reviewed).
bool ReviewGame(int size, const std::vector<match::PlayedDot>& dots, const Settings& settings,
                const Progress& progress, GameReview& out, std::string& message);

// The fall of the mover's share that dot caused, below 0 for a rise.
double MoverLoss(const ReviewedDot& dot);

// Marks again which dots are mistakes, for another threshold.
void MarkMistakes(GameReview& review, double threshold);

struct SideSummary {
    int dots = 0;
    int mistakes = 0;
    double averageLoss = 0;  // the mover's share lost per dot (a rise counts as none)
};
SideSummary Summarize(const GameReview& review, int side);

}  // namespace kn::review
