// Whatever the server sends, the page's parser takes it without throwing
// and keeps only what has the protocol's shape: seeded random mutations of
// real messages (fields dropped, replaced by other types, out of range,
// nested), and random text, through the client into a game's record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ProtocolClient } from '../../public/client.js';
import { GameRecord } from '../../public/game_record.js';
import { isGameSummary, isSeek } from '../../public/event_check.js';

// A small seeded generator (mulberry32), so a failure repeats.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const templates = [
  { event: 'start', game: 1, seq: 1, red: 'a', green: 'b', size: 10, base_ms: 60000, increment_ms: 0, rated: false, clocks: { red: 60000, green: 60000 }, to_move: 'red' },
  { event: 'dot', game: 1, seq: 2, side: 'red', col: 5, row: 4, captures: [[[4, 5], [5, 4], [6, 5], [5, 6]]], taken: [[5, 5]], freed: [], captured_red: 0, captured_green: 1, clocks: { red: 1, green: 2 }, to_move: 'green' },
  { event: 'offer', game: 1, seq: 3, by: 'green' },
  { event: 'decline', game: 1, seq: 4, by: 'red' },
  { event: 'end', game: 1, seq: 5, result: 'draw', reason: 'full', captured_red: 3, captured_green: 3, clocks: { red: 1, green: 2 }, ratings: null },
  { event: 'seek_added', seek: { seek: 3, by: 'x', size: 15, color: 'any', base_ms: 1, increment_ms: 0, rated: false, to: null } },
  { event: 'game_added', game: { game: 2, red: 'a', green: 'b', size: 15, base_ms: 1, increment_ms: 0 } },
  { id: 1, ok: { name: 'a', token: 'b' } },
  { id: 1, error: { code: 'occupied', text: 'Эта точка занята' } },
];
const strange = [null, true, -1, 0, 64, 1e308, 2 ** 53 + 2, 1.5, '', 'red', '<b>', 'x'.repeat(1000), [], {}, [[1]], [[0, 0], [1, 1]], [[[1, 2]]], { red: 'x' }];

function mutate(value, random, depth = 0) {
  if (value === null || typeof value !== 'object' || depth > 3) {
    return random() < 0.5 ? strange[Math.floor(random() * strange.length)] : value;
  }
  const copy = Array.isArray(value) ? [...value] : { ...value };
  const keys = Object.keys(copy);
  const key = keys[Math.floor(random() * keys.length)];
  const roll = random();
  if (key === undefined) return copy;
  if (roll < 0.2) delete copy[key];
  else if (roll < 0.6) copy[key] = strange[Math.floor(random() * strange.length)];
  else copy[key] = mutate(copy[key], random, depth + 1);
  return copy;
}

function checkRecord(record, lastSeq) {
  assert.ok(Number.isSafeInteger(record.lastSeq) && record.lastSeq >= lastSeq);
  for (const d of record.dots) {
    assert.ok(d.side === 'red' || d.side === 'green');
    assert.ok(Number.isInteger(d.col) && d.col >= 1 && d.col <= 63 && Number.isInteger(d.row) && d.row >= 1 && d.row <= 63);
  }
  for (const { ring } of record.rings) assert.ok(ring.every(([c, r]) => Number.isInteger(c) && c >= 0 && c <= 64 && Number.isInteger(r) && r >= 0 && r <= 64));
  assert.ok(Number.isSafeInteger(record.capturedRed) && Number.isSafeInteger(record.capturedGreen));
  for (const k of record.captured) assert.ok(Number.isSafeInteger(k) && k >= 0);
}

test('mutated and random messages are taken or dropped, never thrown', () => {
  const random = generator(20261101);
  for (let round = 0; round < 300; ++round) {
    const record = new GameRecord(1);
    const client = new ProtocolClient(() => {}, (event) => {
      if (event.seek !== undefined) isSeek(event.seek);
      if (event.game !== null && typeof event.game === 'object') isGameSummary(event.game);
      if (typeof event.seq === 'number' && event.game === 1) {
        const before = record.lastSeq;
        record.apply(event, 0);
        checkRecord(record, before);
      }
    });
    const pending = client.request('guest').catch(() => {});
    for (let i = 0; i < 60; ++i) {
      const template = templates[Math.floor(random() * templates.length)];
      let text;
      if (random() < 0.1) {
        text = Array.from({ length: Math.floor(random() * 40) }, () => String.fromCharCode(Math.floor(random() * 128))).join('');
      } else {
        const message = random() < 0.3 ? structuredClone(template) : mutate(template, random);
        if (message && typeof message === 'object' && 'seq' in message && random() < 0.7) message.seq = record.lastSeq + 1;
        text = JSON.stringify(message);
      }
      client.receive(text);
    }
    client.closed();
    void pending;
  }
});

test('an event out of shape counts its number and changes nothing else', () => {
  const record = new GameRecord(1);
  record.apply(templates[0]);
  const cases = [
    { ...templates[1], col: 11 },                  // off this 10 x 10 field
    { ...templates[1], side: 'blue' },
    { ...templates[1], captures: [[[1, 2], [3]]] },
    { ...templates[1], captures: 'ring' },
    { ...templates[1], captured_green: -1 },
    { ...templates[1], to_move: null },
  ];
  for (const [i, e] of cases.entries()) {
    assert.equal(record.apply({ ...e, seq: 2 + i }), 'malformed');
  }
  assert.equal(record.lastSeq, 1 + cases.length);
  assert.deepEqual(record.dots, []);
  assert.deepEqual(record.rings, []);
  assert.equal(record.apply({ seq: 'x' }), 'malformed');
  assert.equal(record.apply(null), 'malformed');
});
