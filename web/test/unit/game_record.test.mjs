// The record of a game built from the server's events: the order of the
// numbers, the score and clocks as sent, and the captured dots' black
// centres where the server's taken and freed lists put them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GameRecord, kAlreadySeen, kApplied, kGap } from '../../public/game_record.js';

const start = {
  event: 'start', game: 7, seq: 1, red: 'Анна', green: 'Boris', size: 15,
  base_ms: 300000, increment_ms: 2000, rated: false,
  clocks: { red: 300000, green: 300000 }, to_move: 'red',
};

function dot(seq, side, col, row, extra = {}) {
  return {
    event: 'dot', game: 7, seq, side, col, row, captures: [], captured_red: 0, captured_green: 0,
    clocks: { red: 299000, green: 300000 }, to_move: side === 'red' ? 'green' : 'red', ...extra,
  };
}

// Red's diamond around Green's dot at 5,5, closed by Red's fourth dot.
const diamondEvents = [
  start,
  dot(2, 'red', 5, 4), dot(3, 'green', 5, 5), dot(4, 'red', 6, 5), dot(5, 'green', 9, 9),
  dot(6, 'red', 5, 6), dot(7, 'green', 10, 10),
  dot(8, 'red', 4, 5, { captures: [[[4, 5], [5, 4], [6, 5], [5, 6]]], taken: [[5, 5]], captured_green: 1 }),
];

// Then Green's ring around Red's: the four Red dots are taken, Green's 5,5
// freed.
function takeOverEvents() {
  const around = [[5, 3], [6, 4], [7, 5], [6, 6], [5, 7], [4, 6], [3, 5], [4, 4]];
  const events = [];
  let seq = 9;
  for (const [i, [c, rr]] of around.slice(0, -1).entries()) {
    events.push(dot(seq++, 'green', c, rr), dot(seq++, 'red', 12, i + 1));
  }
  const taken = [[4, 5], [5, 4], [6, 5], [5, 6]];
  events.push(dot(seq, 'green', 4, 4, { captures: [around], taken, freed: [[5, 5]], captured_red: 4, captured_green: 0 }));
  return events;
}

function recordOf(events) {
  const r = new GameRecord(7);
  for (const e of events) assert.equal(r.apply(e, 10), kApplied);
  return r;
}
const diamondGame = () => recordOf(diamondEvents);

const key = (d) => `${d.side}@${d.col},${d.row}`;
const captured = (r) => r.dots.filter((d) => r.isCaptured(d)).map(key);

test('events are applied in the order of their numbers; a repeat is ignored, a gap refused', () => {
  const r = new GameRecord(7);
  assert.equal(r.apply(dot(2, 'red', 1, 1)), kGap);
  assert.equal(r.lastSeq, 0);
  assert.equal(r.apply(start), kApplied);
  assert.equal(r.apply(dot(2, 'red', 1, 1)), kApplied);
  assert.equal(r.apply(dot(2, 'red', 1, 1)), kAlreadySeen);
  assert.equal(r.apply(start), kAlreadySeen);
  assert.equal(r.apply(dot(4, 'red', 3, 3)), kGap);
  assert.deepEqual(r.dots.map(key), ['red@1,1']);
  assert.equal(r.lastSeq, 2);
  assert.equal(r.toMove, 'green');
  assert.deepEqual(r.clocks, { red: 299000, green: 300000 });
});

test('the dots a dot took get black centres, not its ring\'s walls', () => {
  const r = diamondGame();
  assert.deepEqual(captured(r), ['green@5,5']);
  assert.equal(r.capturedGreen, 1);
  assert.equal(r.rings.length, 1);
  assert.equal(r.rings[0].side, 'red');
  assert.deepEqual(r.lastDot(), { side: 'red', col: 4, row: 5, seq: 8 });
});

test('a take-over: the taken dots get centres and the freed one loses its own', () => {
  const r = recordOf([...diamondEvents, ...takeOverEvents()]);
  assert.deepEqual(captured(r).sort(), ['red@4,5', 'red@5,4', 'red@5,6', 'red@6,5']);
  assert.equal(r.rings.length, 2);  // both outlines stay drawn
  assert.equal(r.capturedRed, 4);
});

test('the captured set is the server\'s word alone: rings without taken capture nothing', () => {
  const r = new GameRecord(7);
  r.apply(start);
  r.apply(dot(2, 'green', 5, 5));
  r.apply(dot(3, 'red', 4, 5, { captures: [[[4, 5], [5, 4], [6, 5], [5, 6]]], captured_green: 1 }));
  assert.deepEqual(captured(r), []);
  assert.equal(r.rings.length, 1);
});

test('a page that catches up gets the same captured set from the events replayed in order', () => {
  const events = [...diamondEvents, ...takeOverEvents()];
  const live = recordOf(events);
  // Seen up to the capture, then a watch from the start sends all again.
  const caughtUp = recordOf(events.slice(0, 8));
  assert.deepEqual(captured(caughtUp), ['green@5,5']);
  for (const [i, e] of events.entries()) assert.equal(caughtUp.apply(e), i < 8 ? kAlreadySeen : kApplied);
  assert.deepEqual(captured(caughtUp).sort(), captured(live).sort());
  assert.deepEqual(captured(live).sort(), ['red@4,5', 'red@5,4', 'red@5,6', 'red@6,5']);
});

test('an offer, its decline and the end are kept as sent', () => {
  const r = diamondGame();
  r.apply({ event: 'offer', game: 7, seq: 9, by: 'green' });
  assert.equal(r.offerBy, 'green');
  r.apply({ event: 'decline', game: 7, seq: 10, by: 'red' });
  assert.equal(r.offerBy, null);
  assert.equal(r.runningSide(), 'green');
  r.apply({
    event: 'end', game: 7, seq: 11, result: 'red', reason: 'resign', captured_red: 0, captured_green: 1,
    clocks: { red: 1, green: 2 }, ratings: null,
  }, 99);
  assert.equal(r.state, 'over');
  assert.equal(r.result, 'red');
  assert.equal(r.runningSide(), null);
  assert.deepEqual(r.clocks, { red: 1, green: 2 });
  assert.equal(r.clockArrivedAt, 99);
  assert.equal(r.sideOf('Анна'), 'red');
  assert.equal(r.sideOf('Boris'), 'green');
  assert.equal(r.sideOf('Гость-1'), null);
});
