// Whether what the server sent has the shape docs/PROTOCOL.md gives it,
// before the page keeps or draws any of it: numbers where numbers belong,
// crossings on a field of at most 63 x 63 (its border ring 0 and 64
// allowed for rings), sides "red" or "green", rings of at most one crossing
// per crossing of the field, and as many dots taken or freed at most as the
// field has crossings. No DOM here.

const kMaxField = 63;
const kMaxRingLength = (kMaxField + 2) * (kMaxField + 2);
const kMaxRings = 64;
const kMaxCrossings = kMaxField * kMaxField;

const isCount = (n) => Number.isSafeInteger(n) && n >= 0;
const isSide = (s) => s === 'red' || s === 'green';
const isText = (s) => typeof s === 'string' && s.length <= 200;
const isLine = (n, lo, hi) => Number.isInteger(n) && n >= lo && n <= hi;

function isClocks(c) {
  return c !== null && typeof c === 'object' && Number.isFinite(c.red) && Number.isFinite(c.green);
}

function isRing(ring) {
  if (!Array.isArray(ring) || ring.length < 3 || ring.length > kMaxRingLength) return false;
  return ring.every((p) => Array.isArray(p) && p.length === 2 && isLine(p[0], 0, kMaxField + 1) && isLine(p[1], 0, kMaxField + 1));
}

// The dots a dot event took or freed: crossings of the field itself.
function isCrossingList(list) {
  if (list === undefined) return true;  // an event stored before the fields were sent
  if (!Array.isArray(list) || list.length > kMaxCrossings) return false;
  return list.every((p) => Array.isArray(p) && p.length === 2 && isLine(p[0], 1, kMaxField) && isLine(p[1], 1, kMaxField));
}

// A game event ("start", "dot", "offer", "decline", "end", or a later
// version's, which only needs its number).
export function isGameEvent(e) {
  if (e === null || typeof e !== 'object' || !Number.isSafeInteger(e.seq) || e.seq < 1) return false;
  switch (e.event) {
    case 'start':
      return isText(e.red) && isText(e.green) && isLine(e.size, 10, kMaxField) && isCount(e.base_ms) &&
        isCount(e.increment_ms) && (e.clocks === undefined || isClocks(e.clocks)) &&
        (e.to_move === undefined || isSide(e.to_move));
    case 'dot':
      return isSide(e.side) && isLine(e.col, 1, kMaxField) && isLine(e.row, 1, kMaxField) &&
        Array.isArray(e.captures ?? []) && (e.captures ?? []).length <= kMaxRings && (e.captures ?? []).every(isRing) &&
        isCrossingList(e.taken) && isCrossingList(e.freed) &&
        isCount(e.captured_red) && isCount(e.captured_green) && isSide(e.to_move) &&
        (e.clocks === undefined || isClocks(e.clocks));
    case 'offer':
    case 'decline':
      return isSide(e.by);
    case 'end':
      return (e.result === 'draw' || isSide(e.result)) && isText(e.reason ?? '') && isCount(e.captured_red) &&
        isCount(e.captured_green) && (e.clocks === undefined || isClocks(e.clocks));
    default:
      return typeof e.event === 'string';
  }
}

// A GAME of the lobby, the history or a watch answer.
export function isGameSummary(g) {
  return g !== null && typeof g === 'object' && Number.isSafeInteger(g.game) && isText(g.red) && isText(g.green) &&
    isLine(g.size, 10, kMaxField) && isCount(g.base_ms) && isCount(g.increment_ms);
}

// A SEEK of the lobby.
export function isSeek(s) {
  return s !== null && typeof s === 'object' && Number.isSafeInteger(s.seek) && isText(s.by) &&
    isLine(s.size, 10, kMaxField) && isCount(s.base_ms) && isCount(s.increment_ms) &&
    (s.to === null || s.to === undefined || isText(s.to));
}
