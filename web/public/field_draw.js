// Paints a game's field on a 2D canvas context as the window paints it
// (view/field.cpp, capture/): the light strip, the white field in its green
// frame of width 3, the grey grid on the crossings, the dots as circles of a
// quarter step in Red (255, 0, 0) and Green (0, 128, 0), each ring in the
// capturer's colour with a pen of width 3, the captured dots' black centres
// of 2 x 2 pixels. The last dot gets a thin ring of its own colour, as the
// window's «Последняя точка» shows it on request.
//
// Pixel (x, y) covers [x, x + 1) x [y, y + 1) here, as in the window's
// canvas: a dot's circle is centred on the corner (x, y) of the crossing's
// pixel, a ring's pen on the pixel's centre. One full redraw does a fixed
// number of canvas calls per kind (the dots of each side are one path), so a
// full 63 x 63 field stays well within a frame.

import { crossingPixel, dotSize, fieldHeight, fieldWidth } from './geometry.js';

export const kColors = {
  light: 'rgb(227,227,227)',
  white: 'rgb(255,255,255)',
  gray: 'rgb(128,128,128)',
  black: 'rgb(0,0,0)',
  red: 'rgb(255,0,0)',
  green: 'rgb(0,128,0)',
};

// The canvas's size in pixels for a field: the field and the frame's
// bottom pixel row.
export function canvasSize(size, step) {
  return { width: fieldWidth(size, step), height: fieldHeight(size, step) + 1 };
}

function drawEmptyField(ctx, size, step) {
  const w = fieldWidth(size, step);
  const h = fieldHeight(size, step);
  ctx.fillStyle = kColors.light;
  ctx.fillRect(0, 0, w, h + 1);
  ctx.fillStyle = kColors.white;
  ctx.fillRect(1, 1, w - 2, h - 1);
  // The frame: a pen of 3 centred on the rectangle's edge pixels 1, w - 2,
  // 1 and h - 1.
  ctx.fillStyle = kColors.green;
  ctx.fillRect(0, 0, w, 3);
  ctx.fillRect(0, h - 2, w, 3);
  ctx.fillRect(0, 0, 3, h + 1);
  ctx.fillRect(w - 3, 0, 3, h + 1);
  ctx.fillStyle = kColors.gray;
  for (let n = 1; n <= size; ++n) {
    const p = crossingPixel(n, step);
    ctx.fillRect(3, p, w - 6, 1);
    ctx.fillRect(p, 3, 1, h - 5);
  }
}

function drawDots(ctx, dots, side, step) {
  const d = dotSize(step);
  ctx.beginPath();
  for (const dot of dots) {
    if (dot.side !== side) continue;
    const x = crossingPixel(dot.col, step);
    const y = crossingPixel(dot.row, step);
    ctx.moveTo(x + d, y);
    ctx.arc(x, y, d, 0, 2 * Math.PI);
  }
  ctx.fillStyle = kColors[side];
  ctx.fill();
}

function drawRings(ctx, rings, step) {
  ctx.lineWidth = 3;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  for (const { side, ring } of rings) {
    ctx.beginPath();
    ring.forEach(([c, r], i) => {
      const x = crossingPixel(c, step) + 0.5;
      const y = crossingPixel(r, step) + 0.5;
      if (i === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    });
    ctx.closePath();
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

// The whole field of `record` (a GameRecord) at grid step `step`.
export function drawField(ctx, record, step) {
  drawEmptyField(ctx, record.size, step);
  drawDots(ctx, record.dots, 'red', step);
  drawDots(ctx, record.dots, 'green', step);
  drawRings(ctx, record.rings, step);
  drawCapturedCentres(ctx, record, step);
  const last = record.lastDot();
  if (last) drawLastDotMark(ctx, last, step);
}
