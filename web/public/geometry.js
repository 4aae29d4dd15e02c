// The field's geometry, as the window has it: the crossing (c, r) sits at
// pixel (c * step + 3, r * step + 3), the field is (size + 1) * step + 6
// pixels wide and (size + 1) * step + 3 high, a dot's radius is a quarter of
// the step but at least 3, and the step zooms one pixel at a time from 5 to
// 35 (20 at start). No DOM here: the page's canvas and the unit tests share it.

export const kMinStep = 5;
export const kMaxStep = 35;
export const kStartStep = 20;

export function crossingPixel(n, step) {
  return n * step + 3;
}

export function dotSize(step) {
  return Math.max(3, Math.floor(step / 4));
}

export function fieldWidth(size, step) {
  return size * step + step + 6;
}

export function fieldHeight(size, step) {
  return size * step + step + 3;
}

// Rounds halves to the even integer, as the window's PixelToGrid does.
function roundHalfEven(q) {
  const floor = Math.floor(q);
  const diff = q - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1;
  return floor % 2 === 0 ? floor : floor + 1;
}

// The column or row a pixel coordinate falls on (the window's PixelToGrid):
// the nearest crossing, 0 for anything before the first.
export function pixelToGrid(p, step) {
  const n = roundHalfEven((p - 3) / step);
  return n < 0 ? 0 : n;
}

// The crossing under a point of the field, or null when it lies off the
// playing field 1..size.
export function crossingAt(x, y, size, step) {
  const col = pixelToGrid(x, step);
  const row = pixelToGrid(y, step);
  if (col < 1 || col > size || row < 1 || row > size) return null;
  return { col, row };
}

export function clampStep(step) {
  return Math.min(kMaxStep, Math.max(kMinStep, Math.round(step)));
}

// The largest step at which the whole field fits the given room, within
// the zoom's range (a large field on a small screen then scrolls).
export function fitStep(size, width, height) {
  const byWidth = Math.floor((width - 6) / (size + 1));
  const byHeight = Math.floor((height - 3) / (size + 1));
  return clampStep(Math.min(byWidth, byHeight));
}
