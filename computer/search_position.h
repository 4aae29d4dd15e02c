// The position the computer's searches place their trial dots on.
//
// A copy of the board, the candidate map and the chains of the game, made
// once per search, on which a trial dot is placed and taken back again in
// time proportional to what it changed: every change is written to an undo
// log, and Rollback puts the logged cells back. The chains are kept as a
// union-find forest over the crossings, merged in near-constant time; only
// whether two dots share a chain is ever asked. Enclosure searches mark
// the crossings they reach with a generation stamp instead of clearing a
// table. The answers are those of the game's JoinDot, CaptureFrom and
// MarkCandidatesAround for the same position, dot by dot.
//
// Invariants the searches rely on: every change to the board, the
// candidates or the forest goes through the undo log (Log), so Rollback to
// a Mark restores the position exactly; the log holds the deepest line
// (kLogSize, from core/levels.h). The forest's roots are not the game's
// chain numbers; only "same chain or not" is asked of it, which is the same
// for both.
#pragma once

#include <cassert>
#include <cstdint>

#include "core/game_state.h"
#include "core/levels.h"

namespace kn {

// The column and row of every cell of the search position.
struct CellCoords {
    static constexpr int kCells = kTableSize * kTableSize;
    std::uint8_t col[kCells], row[kCells];
    constexpr CellCoords() : col(), row() {
        for (int i = 0; i < kCells; ++i) {
            col[i] = static_cast<std::uint8_t>(i / kTableSize);
            row[i] = static_cast<std::uint8_t>(i % kTableSize);
        }
    }
};
inline constexpr CellCoords kCellCoords{};

// What RegionQuiet tells of a dot: whether it leaves the regions of the
// dots after it alone, and whether it merges chains.
enum class Quietness : std::int8_t {
    NotQuiet = 0,
    QuietAlone = 1,    // quiet, touching at most one chain
    QuietMerging = 2,  // quiet, merging chains
};

class SearchPosition {
public:
    static constexpr int kCells = kTableSize * kTableSize;
    // Crossing (c, r) is cell c * kTableSize + r: scan order is index order.
    static constexpr int At(int c, int r) { return c * kTableSize + r; }
    // A cell's column and row, looked up: the searches ask for them far
    // more often than a division is worth.
    static int Col(int i) { return kCellCoords.col[i]; }
    static int Row(int i) { return kCellCoords.row[i]; }
    // How many crossings apart cells a and b stand, the larger of the
    // column and row distances: 1 for ring neighbours, 2 within a 5 x 5 block.
    static int Apart(int a, int b) {
        const int dc = Col(a) - Col(b), dr = Row(a) - Row(b);
        const int ac = dc < 0 ? -dc : dc, ar = dr < 0 ? -dr : dr;
        return ac > ar ? ac : ar;
    }

    // Copies the position of s: board, candidates, chains, window, field.
    void Load(const GameState& s);

    std::uint8_t Board(int i) const { return board_[i]; }
    std::uint8_t Candidate(int i) const { return cand_[i]; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    bool InWindow(int i) const { return inWindow_[i] != 0; }
    // Whether side has a dot (live or captured) in a chain at i.
    bool HasChain(int i, int side) const { return parent_[side][i] != kNoChain; }
    // Whether the dot of side at i could ever make a closing pair: two of
    // its window neighbours in chains lie two apart. Only dots placed next
    // to i can change the answer.
    bool MayPair(int i, int side) const;
    // MayPair with a dot of side assumed at `extra` as well.
    bool MayPairWith(int i, int side, int extra) const;
    // What a dot of side at i would capture if its closing test passed.
    int CaptureIfPlaced(int i, int side) {
        const int mark = Mark();
        SetBoard(i, static_cast<std::uint8_t>(side));
        const int taken = CaptureAround(i, side);
        Rollback(mark);
        return taken;
    }

    // The undo log's position; Rollback(mark) undoes every change since.
    int Mark() const { return logSize_; }
    void Rollback(int mark);

    void SetBoard(int i, std::uint8_t code) {
        Log(kBoard, i, board_[i]);
        board_[i] = code;
    }
    void MarkCandidatesAround(int i);

    // While keeping, CaptureFrom writes the crossings of every region it
    // finds enclosed to `out`, the first of each region flagged with
    // kRegionStart, up to `capacity` of them.
    static constexpr std::uint16_t kRegionStart = 0x8000;
    void KeepRegions(std::uint16_t* out, int capacity) {
        keptOut_ = out;
        keptCapacity_ = capacity;
        keptCount_ = 0;
    }
    // Stops keeping; how many crossings were kept, -1 when they did not fit.
    int StopKeepingRegions() {
        keptOut_ = nullptr;
        return keptCount_;
    }
    // Captures kept regions once more, as CaptureFrom did when it found
    // them: whether a region is enclosed, and which crossings it holds,
    // depend only on where the searching side's walls stand, so under the
    // same walls they are taken again as they are, with whatever dots of
    // the other side they hold now. Returns the dots captured. With
    // `candidates` false the candidate map is left as it is, for searches
    // that never read it.
    int TakeRegions(const std::uint16_t* cells, int count, int side, bool candidates);

    // JoinDot's answer for a dot of side at i, without joining it.
    bool Closes(int i, int side) const;
    // Closes, also giving the distinct chains of i's ring neighbours in the
    // window (each as its root cell + 1) when two of those neighbours in
    // chains lie two apart; `count` is 0 otherwise. Only such a crossing
    // can start to close when chains merge away from it.
    bool ClosesTouching(int i, int side, int* touched, int& count) const;
    // The distinct chains (root cell + 1) a dot of side at i would touch.
    int TouchedRoots(int i, int side, int* touched) const;
    // Whether a dot of side at i leaves the regions of the dots after it
    // alone, away from its neighbourhood: it cannot close a ring, and its
    // free orthogonal neighbours stay joined through its ring, so it cannot
    // be the one wall between a region and the outside.
    Quietness RegionQuiet(int i, int side) const;
    // How many distinct chains of side a dot at i would touch (and merge).
    int TouchedChains(int i, int side) const;
    // JoinDot for the dot of side at i (its board cell already holds side):
    // joins it to the chains it touches and returns whether it may close.
    bool JoinDot(int i, int side);
    // JoinDot, also giving how many distinct chains the dot touched.
    bool JoinDot(int i, int side, int& touchedCount);
    // JoinDot's joining alone, for a dot whose closing test is known: the
    // chains it touches, as TouchedRoots gives them.
    void Join(int i, int side, const int* touched, int count);
    // The four trial captures around the dot of side at i (up, right, down,
    // left, each on the field), applied; returns the dots they capture.
    int CaptureAround(int i, int side);

    // The smallest rectangle holding every crossing the capture searches
    // looked at since StartTracking (and the dot's ring): a change outside
    // it cannot change what they found.
    struct Box {
        std::uint8_t left, top, right, bottom;
        bool Contains(int c, int r) const { return c >= left && c <= right && r >= top && r <= bottom; }
        bool Meets(const Box& o) const {
            return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
        }
    };
    // Whether any crossing but `except` changed on the board since `mark`;
    // `box` then gets the smallest rectangle holding all that did.
    bool BoardChangedSince(int mark, int except, Box& box) const;
    // Calls visit(n) for every crossing n whose board entry changed since
    // `mark` (some more than once).
    template <typename Visit>
    void ForEachBoardChangeSince(int mark, Visit&& visit) const {
        for (int k = mark; k < logSize_; ++k)
            if (log_[k].kind == kBoard) visit(static_cast<int>(log_[k].index));
    }
    void StartTracking(int i) {
        tracking_ = true;
        enclosedBox_ = {0xFF, 0xFF, 0, 0};
        box_ = {static_cast<std::uint8_t>(Col(i) - 1), static_cast<std::uint8_t>(Row(i) - 1),
                static_cast<std::uint8_t>(Col(i) + 1), static_cast<std::uint8_t>(Row(i) + 1)};
    }
    // The smallest rectangle holding every region the capture searches
    // found enclosed since StartTracking (one holding nothing when none
    // was): only there do the crossings that are not the searching side's
    // own play a part, as the dots the capture counts. Elsewhere the
    // searches pass through any crossing but that side's.
    Box EnclosedSinceTracking() const { return enclosedBox_; }
    Box StopTracking() {
        tracking_ = false;
        trackList_ = nullptr;
        return box_;
    }
    // While tracking, also lists every crossing looked at (the dot, its ring
    // and each crossing the searches test, some more than once) in `list`,
    // up to `capacity` of them; TrackedCount says how many, or -1 when they
    // did not fit.
    void ListTracked(int i, std::uint16_t* list, int capacity) {
        trackList_ = list;
        trackCapacity_ = capacity;
        trackCount_ = 0;
        ListCell(i);
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if (dc != 0 || dr != 0) ListCell(i + dc * kTableSize + dr);
    }
    int TrackedCount() const { return trackCount_; }

    // A trial dot's capture: JoinDot, then the captures when it may close.
    int CountTrialCapture(int i, int side) { return JoinDot(i, side) ? CaptureAround(i, side) : 0; }

    // The chain of side at i: its root cell + 1, or 0 where side has no dot.
    int ChainOf(int i, int side) const {
        if (parent_[side][i] == kNoChain) return 0;
        while (parent_[side][i] != i) i = parent_[side][i];
        return i + 1;
    }

private:
    enum Kind : std::uint8_t { kBoard, kCand, kParent, kRank };
    static constexpr std::uint16_t kNoChain = 0xFFFF;

    struct Entry {
        std::uint16_t index;
        std::uint16_t old;
        std::uint8_t kind, side;
    };

    void Log(Kind kind, int i, int old, int side = 0) {
        assert(logSize_ < kLogSize);
        log_[logSize_++] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(old),
                            static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(side)};
    }
    // The closing test over D's 5 x 5 block of chain roots; `touched`
    // gets the distinct chains D's window neighbours belong to.
    bool ClosingTest(int i, int side, int* touched, int& touchedCount) const;
    int CaptureFrom(int y, int side);
    bool escaped_ = false;  // the last CaptureFrom's region was open
    void ListCell(int n) {
        if (trackCount_ < 0) return;
        if (trackCount_ == trackCapacity_) {
            trackCount_ = -1;
            return;
        }
        trackList_[trackCount_++] = static_cast<std::uint16_t>(n);
    }
    // Notes one crossing a search looked at.
    void TrackCell(int n) {
        if (trackList_ != nullptr) ListCell(n);
        const int c = Col(n), r = Row(n);
        if (c < box_.left) box_.left = static_cast<std::uint8_t>(c);
        if (c > box_.right) box_.right = static_cast<std::uint8_t>(c);
        if (r < box_.top) box_.top = static_cast<std::uint8_t>(r);
        if (r > box_.bottom) box_.bottom = static_cast<std::uint8_t>(r);
    }
    // Notes the four orthogonal neighbours of `at`, which an enclosure
    // search looks at in turn: the box grows by their 3 x 3 block at once.
    void TrackAround(int at, const int (&steps)[4]) {
        if (trackList_ != nullptr)
            for (const int step : steps) ListCell(at + step);
        const int c = Col(at), r = Row(at);
        if (c - 1 < box_.left) box_.left = static_cast<std::uint8_t>(c - 1);
        if (c + 1 > box_.right) box_.right = static_cast<std::uint8_t>(c + 1);
        if (r - 1 < box_.top) box_.top = static_cast<std::uint8_t>(r - 1);
        if (r + 1 > box_.bottom) box_.bottom = static_cast<std::uint8_t>(r + 1);
    }
    bool tracking_ = false;
    Box box_{};
    Box enclosedBox_{};
    std::uint16_t* trackList_ = nullptr;
    int trackCapacity_ = 0, trackCount_ = 0;

    std::uint8_t board_[kCells];
    std::uint8_t cand_[kCells];
    std::uint8_t inWindow_[kCells];
    std::uint16_t parent_[3][kCells];
    std::uint8_t rank_[3][kCells];
    int left_ = 1, top_ = 1, right_ = 1, bottom_ = 1;
    int fieldCols_ = 0, fieldRows_ = 0;

    // Enclosure search scratch: the cells reached, in order, their stamps,
    // and the search's frontier kept in buckets by distance to the window's
    // edge, nearest first: an open region is left by the shortest way out,
    // while an enclosed one is walked whole either way.
    std::uint16_t queue_[kCells];
    std::uint32_t seen_[kCells]{};
    std::uint32_t stamp_ = 0;
    // Steps from each crossing to the outside of the window in the loaded
    // position, through crossings that are no wall of side: the search
    // walks down these first, and the trial dots since then seldom block
    // that way. Walls and crossings closed off then are furthest.
    static constexpr int kBuckets = 256;
    std::uint8_t outsideDistance_[3][kCells];
    // Per side, the crossing one step nearer the window's edge on a
    // shortest way out in the loaded position: kWayOutHere on the edge,
    // kNoWayOut where there was none. A search that has to look for
    // another way out notes the one it finds here.
    static constexpr std::uint16_t kWayOutHere = 0xFFFE;
    static constexpr std::uint16_t kNoWayOut = 0xFFFF;
    std::uint16_t wayOut_[3][kCells];
    // The enclosed region CaptureFrom walked, cells[0..count), captured.
    int TakeRegion(const std::uint16_t* cells, int count, int side, bool candidates = true);
    std::uint16_t* keptOut_ = nullptr;
    int keptCapacity_ = 0, keptCount_ = 0;
    static constexpr int kWalkSteps = 96;  // the longest walk before a search
    std::uint16_t nextInBucket_[kCells];
    std::uint16_t cameFrom_[kCells];  // the crossing a search reached each one from
    std::uint16_t bucket_[kBuckets];  // all empty between searches (Load)

    // Enough for every change along the deepest line: a cell changes at
    // most twice per trial capture that takes it in; four entries per cell
    // for each of the line's kMaxLineDots dots (core/levels.h).
    static constexpr int kLogSize = 4 * kMaxLineDots * kCells;
    Entry log_[kLogSize];
    int logSize_ = 0;

    // Load's map from chain numbers to a cell of the chain.
    std::uint16_t chainCell_[65536];
};

}  // namespace kn
