// The match runner: two engines play a series of games by the game's rules.
//
// Engine A (given as --red) and engine B (--green) play settings.games
// games. Game 2k and game 2k + 1 share opening k: openingDots random dots
// per side (seeded by the match's seed and k, on the middle of the field,
// Red and Green in turn), after which A plays Red in the first game and
// Green in the second, so the first move's advantage cancels out. Red moves
// first and the sides take turns. A game ends on the full board or, with
// moves M, once each side has played M dots (the opening's included);
// it is scored by the captured dots: the side that captured more wins. A
// player that dies, answers wrongly, refuses a dot, does not answer in time
// or suggests a crossing that is not free loses that game, with the reason.
// When both are broken (the other's program ended by itself before the
// failure was seen), the one that failed first loses, and the reason says
// that the other failed too and how much later.
//
// The referee's game is a GameRecord: every dot goes through the game's own
// PlaceDot with a log record per turn, so a saved game (settings.saveDir,
// one game-NNN.knv per game, written by the game's own saver) loads in the
// window with the same dots and captures.
//
// settings.jobs games are played at once, each on its own thread with its
// own game and its own players; a thread keeps its players from one game to
// the next (each game starts them afresh with a new game), and makes new
// ones after a forfeit. The observer's calls come one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/match_stats.h"
#include "match/players.h"

namespace kn::match {

struct MatchSettings {
    EngineChoice engines[2];  // A and B
    int timeMs[2] = {1000, 1000};
    int games = 2;
    int size = 15;
    int moves = 0;        // 0: to the full board
    int openingDots = 0;  // per side
    std::uint64_t seed = 1;
    int jobs = 1;
    int threads = 1;        // the strong engine's threads
    int graceMs = 10000;    // external programs' answer margin
    strong::Tuning tuning;  // the built-in strong engine's search settings
    std::string saveDir;    // empty: nothing saved
};

// The most opening dots per side a size x size field takes: a quarter of
// the middle square they are drawn from.
int MaxOpeningDots(int size);

// The opening of number k: its dots in the order played, Red first.
struct OpeningDot {
    int side, col, row;
};
std::vector<OpeningDot> MakeOpening(int size, int dotsPerSide, std::uint64_t seed, int k);

struct MatchObserver {
    // After every dot of every game.
    std::function<void()> dotPlayed;
    // After each game, with the number of games finished so far.
    std::function<void(const GameResult&, int finished)> gameFinished;
};

// Plays one game (number index of the match).
GameResult PlayMatchGame(const MatchSettings& settings, int index, const std::function<void()>& dotPlayed = {});

// Plays the whole match; the results in the order of the games.
std::vector<GameResult> RunMatch(const MatchSettings& settings, const MatchObserver& observer = {});

// The name game `index` of a match of `games` games is saved under.
std::string SavedGameName(int index, int games);

}  // namespace kn::match
