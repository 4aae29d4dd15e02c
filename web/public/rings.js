// Which crossings an outline the server sent encloses. The server decides
// every capture and sends its ring; the page only needs to know where to
// draw the black centres: a dot lies in the area of the last ring drawn
// around it, and it is captured when that ring is the other side's. This is
// plain geometry of the ring the server sent (even-odd rule on the lattice;
// the ring's own crossings are its walls, not inside). No DOM here.

// True when the crossing (col, row) lies strictly inside the ring, given as
// its crossings in order, the last joined back to the first.
export function insideRing(ring, col, row) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const [ci, ri] = ring[i];
    const [cj, rj] = ring[j];
    if (ci === col && ri === row) return false;
    // A ray from the crossing towards growing columns crosses this edge.
    if (ri > row !== rj > row) {
      const crossCol = ci + ((row - ri) * (cj - ci)) / (rj - ri);
      if (col < crossCol) inside = !inside;
    }
  }
  return inside;
}

// Calls visit(col, row) for every crossing strictly inside the ring.
export function forEachInside(ring, visit) {
  let minCol = Infinity;
  let maxCol = -Infinity;
  let minRow = Infinity;
  let maxRow = -Infinity;
  for (const [c, r] of ring) {
    minCol = Math.min(minCol, c);
    maxCol = Math.max(maxCol, c);
    minRow = Math.min(minRow, r);
    maxRow = Math.max(maxRow, r);
  }
  for (let c = minCol + 1; c < maxCol; ++c) {
    for (let r = minRow + 1; r < maxRow; ++r) {
      if (insideRing(ring, c, r)) visit(c, r);
    }
  }
}
