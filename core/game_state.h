// The whole state of one game, as one copyable value.
//
// Every per-crossing table is 65 x 65, indexed [column][row], 0..64. The
// playing field is 1..FieldCols x 1..FieldRows (each 10..63); the crossings
// at 0 and at FieldCols + 1 / FieldRows + 1 form a border ring that always
// holds 0 on the board, so every look at the eight neighbours of a playing
// crossing reads a real cell. Sides: 1 = Red, 2 = Green; tables indexed by
// side have a third slot so that [side] reads as written (slot 0 unused).
//
// The main window owns one instance. The computer copies it to think, tests
// build a fresh one per case.
#pragma once

#include <cstdint>

namespace kn {

inline constexpr int kTableSize = 65;  // crossings 0..64 per axis
inline constexpr int kMinField = 10;
inline constexpr int kMaxField = 63;
inline constexpr int kMaxTurns = 3969;          // 63 x 63: one free crossing per turn at least
inline constexpr int kLogSize = kMaxTurns + 1;  // turn records 0..3969, 0 never used
// Chain numbers handed out between two resets: one per placed dot plus up to
// two threat-labelling joins per empty crossing, plus a few trial dots. The
// set of chains met is sized for every number a 65 x 65 x 2 table can hold.
inline constexpr int kChainsMetSize = kTableSize * kTableSize * 2 + 1;

enum Cell : std::uint8_t {
    CellEmpty = 0,
    CellRed = 1,
    CellGreen = 2,
    CellRedCaptured = 3,
    CellGreenCaptured = 4,
    CellRedWall = 5,
    CellGreenWall = 6,
    CellEnclosed = 7,
};

inline constexpr std::uint8_t Opponent(std::uint8_t side) { return static_cast<std::uint8_t>(3 - side); }

using CellTable = std::uint8_t[kTableSize][kTableSize];
using ChainTable = std::uint16_t[kTableSize][kTableSize][3];

struct GameState {
    // Field size.
    std::uint8_t FieldCols = 15;
    std::uint8_t FieldRows = 15;

    CellTable Board{};

    // Bounding box of all dots, and the Area: that box widened by one
    // crossing and clipped to the field. Searches walk only the Area.
    std::uint16_t DotsMinCol = 16, DotsMinRow = 16, DotsMaxCol = 0, DotsMaxRow = 0;
    std::uint16_t AreaLeft = 1, AreaTop = 1, AreaRight = 15, AreaBottom = 15;

    CellTable Candidates{};  // 1: free crossing next to a non-empty one
    ChainTable Chains{};     // [c][r][side]: chain number of side's dot, 0 = none
    std::uint16_t NextChain = 1;

    // Move log: [turn][side] holds the crossing of side's dot in that turn,
    // column 0 meaning an empty slot.
    std::uint8_t MoveLogX[kLogSize][3]{};
    std::uint8_t MoveLogY[kLogSize][3]{};
    // Side whose dot of the turn was placed first; 0 means Red first (the
    // usual order). Set to 2 when a human playing Green was answered by Red.
    std::uint8_t MoveLogFirst[kLogSize]{};
    std::uint16_t HistoryCount = 0;
    std::uint16_t HistoryPos = 0;
    std::uint8_t LastWasTurn = 0;

    // Capture counts: captured Red dots (code 3) and Green dots (code 4).
    int CapturedRed = 0;
    int CapturedGreen = 0;

    // Turn state.
    std::uint8_t CurrentPlayer = 1;
    std::uint8_t LastPlayer = 0;
    std::uint8_t PlacedCol = 0, PlacedRow = 0;
    std::uint8_t ReplyCol = 0, ReplyRow = 0;
    std::uint8_t ComputerBusy = 0;
    std::uint8_t SkillLevel = 2;

    // View.
    std::uint8_t CellStep = 20;
    std::uint8_t DotSize = 5;
    std::uint16_t FieldHeightPx = 0;
    std::uint8_t FieldShown = 0;

    // Capture engine scratch for the enclosure being worked on.
    CellTable SearchMark{};
    CellTable OutlineMark{};
    std::uint16_t OutlineStartCol = 0, OutlineStartRow = 0;

    // The computer keeps NextChain here while it labels its threat marks.
    std::uint16_t NextChainSave = 0;
};

// A new, empty game for the current field size (the view, the level, the
// last player and the log's records are left alone).
void ResetGame(GameState& s);
// True when no playing crossing holds code 0.
bool BoardFull(const GameState& s);
// Widens the dots' bounding box by (c, r) and recomputes the Area.
void GrowArea(GameState& s, int c, int r);
// Counts codes 3 and 4 in the rectangle into CapturedRed / CapturedGreen.
void CountCaptured(GameState& s, int left, int top, int right, int bottom);

inline bool OnField(const GameState& s, int c, int r) {
    return c >= 1 && c <= s.FieldCols && r >= 1 && r <= s.FieldRows;
}

}  // namespace kn
