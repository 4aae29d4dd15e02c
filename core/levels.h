// The computer's levels: one row per level, and every limit that follows
// from the deepest of them.
//
// A level is what the «Уровень Сложности» menu offers: its menu item,
// which kind of computer answers at it, how deep or how long that computer
// thinks and what the best-speed switch («Обеспечить наилучшее
// быстродействие») changes. The menu commands, start-up, the command-line
// tool's --level, the tests and the fuzz target all read this table, so a
// new level is a new row here plus its menu row (its MenuItem, its caption
// in core/texts.h and its line in the window's menu design).
#pragma once

#include <cstdint>

#include "core/platform.h"
#include "core/texts.h"

namespace kn {

// Which computer answers at a level.
enum class ComputerKind : std::uint8_t {
    // The threat searches, the labelling and the look-ahead over the threat
    // map (computer/).
    ThreatSearch,
    // The tree search over random playouts (engine/), thinking for a set
    // time.
    Strong,
};

// How deep one reply of the threat-search computer looks.
struct SearchDepths {
    // The deepest threat search of the first series (each side's threats
    // of 1..threats dots).
    int threats = 2;
    // The computer dots of the look-ahead's deepest line; each is answered
    // by a human dot.
    int lookAhead = 2;
};

struct Level {
    int number;        // GameState::SkillLevel
    MenuItem item;     // its row of the «Уровень Сложности» menu
    const char* name;  // that row's caption
    ComputerKind kind;
    SearchDepths depths;
    // The threat searches' depth with the best-speed switch ticked; the
    // look-ahead keeps its depth.
    int fastThreats;
    // A reply's work relative to level 2's, without and with the switch,
    // for callers that budget many replies (the fuzz target).
    int cost, fastCost;
    // The strong level's thinking time per dot, in milliseconds, without
    // and with the switch; 0 for the threat searches.
    int thinkMs = 0, fastThinkMs = 0;
};

inline constexpr Level kLevels[] = {
    {2, MenuItem::Na2, text::kMenuNa2, ComputerKind::ThreatSearch, {2, 2}, 2, 1, 1},
    {3, MenuItem::Na3, text::kMenuNa3, ComputerKind::ThreatSearch, {3, 3}, 2, 8, 3},
    // The switch gives the strong level a quarter of its time.
    {4, MenuItem::Na4, text::kMenuNa4, ComputerKind::Strong, {0, 0}, 0, 40, 10, 1000, 250},
};
inline constexpr int kLevelCount = static_cast<int>(sizeof kLevels / sizeof kLevels[0]);
// The level a new window starts at.
inline constexpr int kDefaultLevel = 2;

// Where level `number` stands in kLevels, -1 when no level has that number.
constexpr int LevelIndex(int number) {
    for (int k = 0; k < kLevelCount; ++k)
        if (kLevels[k].number == number) return k;
    return -1;
}

// The row of level `number`, or null when no level has that number.
constexpr const Level* FindLevel(int number) {
    const int k = LevelIndex(number);
    return k < 0 ? nullptr : &kLevels[k];
}

// The row of level `number`; a number no level has (only a damaged state
// holds one) plays as the default level.
constexpr const Level& LevelOf(int number) {
    const int k = LevelIndex(number);
    return kLevels[k >= 0 ? k : LevelIndex(kDefaultLevel)];
}

// The depths of one threat-search reply at level `number`.
constexpr SearchDepths ReplyDepths(int number, bool fast) {
    const Level& level = LevelOf(number);
    return {fast ? level.fastThreats : level.depths.threats, level.depths.lookAhead};
}

// The deepest look-ahead and threat search of any threat-search level: the
// search's tables are sized from these.
constexpr int DeepestOf(int SearchDepths::*depth) {
    int deepest = 0;
    for (const Level& level : kLevels)
        if (level.kind == ComputerKind::ThreatSearch && level.depths.*depth > deepest) deepest = level.depths.*depth;
    return deepest;
}
inline constexpr int kDeepestLookAhead = DeepestOf(&SearchDepths::lookAhead);
inline constexpr int kDeepestThreats = DeepestOf(&SearchDepths::threats);
// The most dots on one line of the look-ahead: each computer dot and the
// human's answer to it.
inline constexpr int kMaxLineDots = 2 * kDeepestLookAhead;

static_assert(LevelIndex(kDefaultLevel) >= 0, "the default level is a row of the table");
static_assert(kDeepestLookAhead >= 1 && kDeepestThreats >= 1);

}  // namespace kn
