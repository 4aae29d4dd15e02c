// Capturing an area.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn::reference {

// Captures the region around (col, row) for side when side's dots close it
// off. commit true: the real capture, drawn with its marks and outline;
// taken is the number of the opponent's free dots the test search met (all
// of the region's when it is enclosed). commit false: a trial that draws
// nothing and undoes itself when the region is open; taken is then the
// number of dots it captured, 0 when open. A start holding a captured dot,
// a wall code or an enclosed crossing does nothing (taken 0).
void CaptureFrom(GameState& s, Canvas& canvas, int col, int row, int side, bool commit, int& taken);

// The four CaptureFrom calls after a dot at (c, r) closed a ring: up, right,
// down, left, each only when it lies on the field. Returns the sum of taken.
int CaptureAround(GameState& s, Canvas& canvas, int c, int r, int side, bool commit);

}  // namespace kn::reference
