// Paints a game's field on a 2D canvas as the window paints it
// (view/field.cpp, capture/): the white field in its green frame of width
// 3, the grey grid on the crossings, the dots as circles of a quarter step
// in Red (255, 0, 0) and Green (0, 128, 0), each ring in the capturer's
// colour with a pen of width 3, the captured dots' black centres of 2 x 2
// pixels. The last dot gets a thin ring of its own colour, where the window
// flashes it on request («Последняя точка»).
//
// Pixel (x, y) covers [x, x + 1) x [y, y + 1), as on the window's canvas: a
// dot is the pixels whose centres lie within its radius of the corner
// (x, y) of its crossing's pixel, a ring's pen is centred on the pixels'
// centres. The field, its grid and its dots are written straight into one
// image of the canvas's own pixels (a pixel belongs to a dot or not, as in
// the window), then the rings and marks are stroked over it: a full 63 x 63
// field with 2,000 dots stays well within a frame.

import { crossingPixel, dotSize, fieldHeight, fieldWidth } from './geometry.js';

const kRgb = {
  white: [255, 255, 255],
  gray: [128, 128, 128],
  black: [0, 0, 0],
  red: [255, 0, 0],
  green: [0, 128, 0],
};

export const kColors = Object.fromEntries(Object.entries(kRgb).map(([k, [r, g, b]]) => [k, `rgb(${r},${g},${b})`]));

// The colour as one 32-bit word of an ImageData's pixels on this machine.
const kLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
function word([r, g, b]) {
  return kLittleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
}
const kWords = Object.fromEntries(Object.entries(kRgb).map(([k, v]) => [k, word(v)]));

// The canvas's size in pixels for a field: the field and the frame's
// bottom pixel row.
export function canvasSize(size, step) {
  return { width: fieldWidth(size, step), height: fieldHeight(size, step) + 1 };
}

// A circle of radius `radius` around a pixel corner, as rows of pixels:
// [dy, from dx, to dx] with the pixel centres inside it.
function circleSpans(radius) {
  const spans = [];
  for (let dy = -Math.ceil(radius); dy < Math.ceil(radius); ++dy) {
    const yc = dy + 0.5;
    const t = radius * radius - yc * yc;
    if (t < 0) continue;
    const half = Math.sqrt(t);
    const lo = Math.ceil(-half - 0.5 - 1e-9);
    const hi = Math.floor(half - 0.5 + 1e-9);
    if (lo <= hi) spans.push([dy, lo, hi]);
  }
  return spans;
}

// The image the canvas's pixels are written into, kept with the context
// while its size stays.
const images = new WeakMap();
function imageFor(ctx, width, height) {
  let kept = images.get(ctx);
  if (!kept || kept.image.width !== width || kept.image.height !== height) {
    const image = ctx.createImageData(width, height);
    kept = { image, pixels: new Uint32Array(image.data.buffer) };
    images.set(ctx, kept);
  }
  return kept;
}

// The empty field, its grid and the dots, in device pixels (`ratio` of
// them to a pixel of the field).
function paintBase(ctx, record, step, ratio) {
  const { width, height } = canvasSize(record.size, step);
  const at = (v) => Math.round(v * ratio);
  const W = at(width);
  const H = at(height);
  const { image, pixels } = imageFor(ctx, W, H);
  const rect = (x1, y1, x2, y2, colour) => {
    const l = Math.max(0, at(x1));
    const r = Math.min(W, at(x2));
    for (let y = Math.max(0, at(y1)), end = Math.min(H, at(y2)); y < end; ++y) {
      if (r - l > 8) pixels.fill(colour, y * W + l, y * W + r);
      else for (let x = y * W + l, e = y * W + r; x < e; ++x) pixels[x] = colour;  // a column: no call per pixel
    }
  };
  const h = fieldHeight(record.size, step);
  pixels.fill(kWords.white);
  // The frame: a pen of 3 centred on the rectangle's edge pixels 1,
  // width - 2, 1 and h - 1.
  rect(0, 0, width, 3, kWords.green);
  rect(0, h - 2, width, h + 1, kWords.green);
  rect(0, 0, 3, h + 1, kWords.green);
  rect(width - 3, 0, width, h + 1, kWords.green);
  for (let n = 1; n <= record.size; ++n) {
    const p = crossingPixel(n, step);
    rect(3, p, width - 3, p + 1, kWords.gray);
    rect(p, 3, p + 1, h - 2, kWords.gray);
  }
  const spans = circleSpans(dotSize(step) * ratio);
  for (const dot of record.dots) {
    const x = at(crossingPixel(dot.col, step));
    const y = at(crossingPixel(dot.row, step));
    const colour = kWords[dot.side];
    for (const [dy, lo, hi] of spans) {
      const row = y + dy;
      if (row < 0 || row >= H) continue;
      for (let i = row * W + Math.max(0, x + lo), e = row * W + Math.min(W, x + hi + 1); i < e; ++i) pixels[i] = colour;
    }
  }
  ctx.putImageData(image, 0, 0);
}

// The rings in the order the game made them; rings of one side one after
// another are stroked as one path.
function drawRings(ctx, rings, step) {
  ctx.lineWidth = 3;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  let i = 0;
  while (i < rings.length) {
    const side = rings[i].side;
    ctx.beginPath();
    for (; i < rings.length && rings[i].side === side; ++i) {
      rings[i].ring.forEach(([c, r], k) => {
        const x = crossingPixel(c, step) + 0.5;
        const y = crossingPixel(r, step) + 0.5;
        if (k === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
      });
      ctx.closePath();
    }
    ctx.strokeStyle = kColors[side];
    ctx.stroke();
  }
}

function drawCapturedCentres(ctx, record, step) {
  ctx.fillStyle = kColors.black;
  for (const dot of record.dots) {
    if (!record.isCaptured(dot)) continue;
    ctx.fillRect(crossingPixel(dot.col, step) - 1, crossingPixel(dot.row, step) - 1, 2, 2);
  }
}

function drawLastDotMark(ctx, dot, step) {
  const x = crossingPixel(dot.col, step);
  const y = crossingPixel(dot.row, step);
  ctx.beginPath();
  ctx.arc(x, y, dotSize(step) + 2.5, 0, 2 * Math.PI);
  ctx.lineWidth = 1;
  ctx.strokeStyle = kColors[dot.side];
  ctx.stroke();
}

// The whole field of `record` (a GameRecord) at grid step `step`, on a
// canvas of canvasSize(...) times `ratio` device pixels.
export function drawField(ctx, record, step, ratio = 1) {
  paintBase(ctx, record, step, ratio);
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  drawRings(ctx, record.rings, step);
  drawCapturedCentres(ctx, record, step);
  const last = record.lastDot();
  if (last) drawLastDotMark(ctx, last, step);
}
