// The field's geometry against the window's own figures (a crossing's
// pixel, the field's size, PixelToGrid's rounding with its ties).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  crossingAt, crossingPixel, dotSize, fieldHeight, fieldWidth, fitStep, pixelToGrid,
} from '../../public/geometry.js';

test('pixelToGrid at step 20 gives each crossing its pixels, ties to the even one', () => {
  const ranges = [[0, 13, 0], [14, 32, 1], [33, 53, 2], [54, 72, 3], [73, 93, 4]];
  for (const [from, to, n] of ranges) {
    for (let p = from; p <= to; ++p) assert.equal(pixelToGrid(p, 20), n, `pixel ${p}`);
  }
});

test('pixelToGrid gives 0 before the first crossing at the smallest step', () => {
  assert.equal(pixelToGrid(0, 5), 0);  // -0.6 rounds to -1: off the field as 0
  assert.equal(pixelToGrid(8, 5), 1);
});

test('field sizes are the window\'s', () => {
  const cases = [
    { size: 15, step: 20, width: 326, height: 323 },
    { size: 63, step: 35, width: 2246, height: 2243 },
    { size: 10, step: 5, width: 61, height: 58 },
  ];
  for (const c of cases) {
    assert.equal(fieldWidth(c.size, c.step), c.width);
    assert.equal(fieldHeight(c.size, c.step), c.height);
  }
  assert.equal(crossingPixel(1, 20), 23);
  assert.equal(crossingPixel(15, 20), 303);
});

test('dots are a quarter step, at least 3', () => {
  assert.deepEqual([5, 6, 12, 20, 35].map(dotSize), [3, 3, 3, 5, 8]);
});

test('crossingAt maps a click on the field and refuses one off it', () => {
  assert.deepEqual(crossingAt(23, 303, 15, 20), { col: 1, row: 15 });
  assert.deepEqual(crossingAt(100, 45, 15, 20), { col: 5, row: 2 });
  assert.equal(crossingAt(5, 100, 15, 20), null);    // column 0
  assert.equal(crossingAt(100, 320, 15, 20), null);  // row 16
});

test('fitStep fits the field in the room, within the zoom\'s range', () => {
  assert.equal(fitStep(15, 326, 2000), 20);   // the window's own width at 20
  assert.equal(fitStep(15, 325, 2000), 19);
  assert.equal(fitStep(15, 2000, 323), 20);   // the height decides
  assert.equal(fitStep(63, 360, 640), 5);     // a phone: the smallest step, the box scrolls
  assert.equal(fitStep(10, 4000, 4000), 35);
  for (let size = 10; size <= 63; ++size) {
    const step = fitStep(size, 1000, 700);
    if (step > 5) assert.ok(fieldWidth(size, step) <= 1000 && fieldHeight(size, step) <= 700, `size ${size}`);
  }
});
