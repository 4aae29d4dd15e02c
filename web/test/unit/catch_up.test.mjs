// Coming back after a lost connection: what the new socket asks for, how
// the missed events join the record, and what becomes of a dot whose
// answer was lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  catchUpRequests, kPlayDone, kPlayDropped, kPlayResend, pendingPlayAfterCatchUp, takeEvent,
} from '../../public/catch_up.js';
import { GameRecord } from '../../public/game_record.js';

// A game's whole log as the server keeps it: the start, then dots of
// alternate sides along row 3, one of them with a ring.
function serverLog(count) {
  const log = [{ event: 'start', game: 4, seq: 1, red: 'a1b', green: 'c2d', size: 10, base_ms: 60000,
    increment_ms: 0, rated: false, clocks: { red: 60000, green: 60000 }, to_move: 'red' }];
  for (let seq = 2; seq <= count; ++seq) {
    const side = seq % 2 === 0 ? 'red' : 'green';
    log.push({ event: 'dot', game: 4, seq, side, col: seq % 10 + 1, row: Math.floor(seq / 10) + 1,
      captures: seq === 7 ? [[[1, 1], [2, 2], [1, 3]]] : [], captured_red: 0, captured_green: seq >= 7 ? 1 : 0,
      clocks: { red: 60000 - seq, green: 60000 }, to_move: side === 'red' ? 'green' : 'red' });
  }
  return log;
}

// What the server sends for `watch` since N: every later event, in order.
const since = (log, n) => log.filter((e) => e.seq > n);

function summary(r) {
  return JSON.stringify({ dots: r.dots, rings: r.rings, seq: r.lastSeq, score: [r.capturedRed, r.capturedGreen] });
}

test('the new socket signs in, then asks each game for what came after its last event', () => {
  const record = new GameRecord(4);
  for (const e of serverLog(6)) record.apply(e);
  assert.deepEqual(catchUpRequests({ token: 'f00d', inLobby: true, games: [record] }), [
    { type: 'resume', fields: { token: 'f00d' } },
    { type: 'lobby', fields: {} },
    { type: 'watch', fields: { game: 4, since: 6 } },
  ]);
  assert.deepEqual(catchUpRequests({ token: null, inLobby: false, games: [] }), []);
});

test('missed events join the record once each, in order, whatever the old socket still delivered', () => {
  const log = serverLog(12);
  const whole = new GameRecord(4);
  for (const e of log) whole.apply(e);

  const record = new GameRecord(4);
  for (const e of log.slice(0, 5)) assert.equal(takeEvent(record, e, 0), null);
  const [request] = catchUpRequests({ token: 't', inLobby: false, games: [record] }).slice(1);
  // A late event of the old socket, then the watch's replay.
  const arriving = [log[3], ...since(log, request.fields.since)];
  for (const e of arriving) assert.equal(takeEvent(record, e, 0), null);
  assert.equal(summary(record), summary(whole));
});

test('an event past a gap is kept out and the game asked again from its last event', () => {
  const log = serverLog(10);
  const record = new GameRecord(4);
  for (const e of log.slice(0, 4)) takeEvent(record, e, 0);
  const refill = takeEvent(record, log[6], 0);  // seq 7 while the record has 4
  assert.deepEqual(refill, { type: 'watch', fields: { game: 4, since: 4 } });
  for (const e of since(log, refill.fields.since)) assert.equal(takeEvent(record, e, 0), null);
  const whole = new GameRecord(4);
  for (const e of log) whole.apply(e);
  assert.equal(summary(record), summary(whole));
});

test('a dot whose answer was lost is resent only when the game has not moved since', () => {
  const log = serverLog(9);  // seq 8 is Red's dot at 9,1
  const caughtUp = (n) => {
    const r = new GameRecord(4);
    for (const e of log.slice(0, n)) r.apply(e);
    return r;
  };
  const cases = [
    { name: 'the dot was played', record: caughtUp(8), pending: { col: 9, row: 1, after: 7 }, side: 'red', want: kPlayDone },
    { name: 'the dot was played and answered', record: caughtUp(9), pending: { col: 9, row: 1, after: 7 }, side: 'red', want: kPlayDone },
    { name: 'nothing happened since', record: caughtUp(7), pending: { col: 9, row: 1, after: 7 }, side: 'red', want: kPlayResend },
    { name: 'another dot came first', record: caughtUp(8), pending: { col: 5, row: 5, after: 7 }, side: 'red', want: kPlayDropped },
    { name: 'the other side played there', record: caughtUp(9), pending: { col: 10, row: 1, after: 8 }, side: 'red', want: kPlayDropped },
  ];
  for (const c of cases) assert.equal(pendingPlayAfterCatchUp(c.record, c.pending, c.side), c.want, c.name);
  const over = caughtUp(7);
  over.apply({ event: 'end', game: 4, seq: 8, result: 'green', reason: 'time', captured_red: 0, captured_green: 1 });
  assert.equal(pendingPlayAfterCatchUp(over, { col: 9, row: 1, after: 7 }, 'red'), kPlayDropped);
});
