// What the strong engine's search is tuned by. The caller hands it in with
// each move's limits (see Limits in strong_engine.h): the window and the
// tests keep the defaults; the CLI's engine mode and match runner may change
// them for one run, so that a match measures an idea against them.
#pragma once

namespace kn::strong {

// What a search is tuned by; the defaults are what measured best.
struct Tuning {
    double explore = 0.6;  // UCB1's exploration constant
    double draw = 0.4;     // a drawn playout, for the side to think for
    int expandAt = 2;      // a leaf gets its children at this many visits
    int radius = 1;        // tree moves: free crossings this near a dot
    // A new child that captures at once, or takes the crossing where the
    // other side would capture, starts with this many won visits (and a
    // few more per dot), so that the search looks there first; a playout
    // alone sees a one-dot capture late.
    float capturePrior = 8.0f;
    float blockPrior = 6.0f;
    bool block = true;  // the prior for taking the other side's capture away
    float priorVisits = 8.0f;
    // A playout ends after this many dots (0: at the full board) and is
    // scored by the dots captured by then.
    int playoutDots = 0;
    // A playout plays only the free crossings this near a dot when it
    // starts (0: every free crossing), then is scored.
    int playoutRadius = 2;
    // RAVE: a child's value is mixed with what its dot gave wherever the
    // same side played it later in the line (all moves as first), weighted
    // by beta = m / (n + m + bias * n * m) for n visits and m such lines.
    bool rave = true;
    double raveBias = 0.002;
    double raveExplore = 0.2;  // exploration with RAVE
    // Part of a playout's value given by its score, so that a won or lost
    // game still tells dots apart: (1 - w) * result + w * (0.5 + lead / (2 * (|lead| + 3))).
    double scoreWeight = 0.0;
    // At the root, after the search: a dot that gives the other side a
    // capture at once is replaced by a well-visited one that does not
    // (guard); won ladders are played and refused ones not started
    // (ladders). In a game the playouts call lost, the dynamic komi counts
    // a smaller loss as a win (komi).
    bool guard = true;
    bool ladders = true;
    bool komi = true;
    // The memory all the engine's trees may hold together, in MB (2^20
    // bytes), whatever the threads; a tree's share is at least enough for
    // the root's children on the largest field. A tree that fills its
    // share recycles its least visited nodes (recycle), or else stops
    // growing and only refines what it has.
    int memoryMb = 256;
    bool recycle = true;
};

}  // namespace kn::strong
