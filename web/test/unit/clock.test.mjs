// The clocks' display and the running clock between two events.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clockControlText, clocksAt, formatClock } from '../../public/clock.js';

test('formatClock shows minutes and seconds, hours from an hour, tenths under ten seconds', () => {
  const cases = [
    [300000, '5:00'],
    [299999, '4:59'],
    [60000, '1:00'],
    [10000, '0:10'],
    [9999, '0:09.9'],
    [7350, '0:07.3'],
    [99, '0:00.0'],
    [0, '0:00.0'],
    [-500, '0:00.0'],
    [3600000, '1:00:00'],
    [10800000, '3:00:00'],
    [3725000, '1:02:05'],
  ];
  for (const [ms, text] of cases) assert.equal(formatClock(ms), text, `${ms} ms`);
});

test('clocksAt runs only the side to move, from the event\'s arrival, never below zero', () => {
  const clocks = { red: 60000, green: 45000 };
  assert.deepEqual(clocksAt(clocks, 'red', 1000, 3500), { red: 57500, green: 45000 });
  assert.deepEqual(clocksAt(clocks, 'green', 1000, 3500), { red: 60000, green: 42500 });
  assert.deepEqual(clocksAt(clocks, 'green', 1000, 100000), { red: 60000, green: 0 });
  assert.deepEqual(clocksAt(clocks, null, 1000, 100000), clocks);  // the game is over
  assert.deepEqual(clocksAt(clocks, 'red', 5000, 4000), clocks);   // a clock read before the event
  assert.deepEqual(clocks, { red: 60000, green: 45000 });          // the event's figures stay
});

test('clockControlText names minutes and the increment in seconds', () => {
  assert.equal(clockControlText(300000, 5000), '5+5');
  assert.equal(clockControlText(90000, 0), '1.5+0');
  assert.equal(clockControlText(10800000, 600000), '180+600');
});
