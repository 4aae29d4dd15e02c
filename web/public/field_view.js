// The field on the page: a canvas in a box that scrolls when the field is
// larger than the screen. It draws the record it is given, zooms by the
// window's steps (one pixel of grid step at a time, 5 to 35) or to fit the
// box, and turns a click or a tap into a crossing for `onCrossing`.

import { crossingAt, clampStep, fitStep, kStartStep } from './geometry.js';
import { canvasSize, drawField } from './field_draw.js';
import { el } from './dom.js';

export class FieldView {
  constructor(onCrossing) {
    this.onCrossing = onCrossing;
    this.record = null;
    this.step = kStartStep;
    this.autoFit = true;  // until the user zooms, the field follows the screen's size
    this.canvas = el('canvas', { class: 'field', id: 'field' });
    this.box = el('div', { class: 'field-box', id: 'field-box' }, this.canvas);
    this.canvas.addEventListener('click', (e) => this.clicked(e));
    this.box.addEventListener('wheel', (e) => this.wheeled(e), { passive: false });
  }

  show(record) {
    this.record = record;
    this.redraw();
  }

  setStep(step) {
    this.step = clampStep(step);
    this.redraw();
  }

  zoom(delta) {
    this.autoFit = false;
    this.setStep(this.step + delta);
  }

  // The screen turned or the window changed its size.
  resized() {
    if (this.autoFit) this.fit();
  }

  // The largest step at which the whole field fits the box's width and the
  // room left on the screen below the box's top.
  fit() {
    if (!this.record || !this.record.size) return;
    this.autoFit = true;
    const width = this.box.clientWidth || window.innerWidth;
    const top = this.box.getBoundingClientRect().top;
    const height = Math.max(200, window.innerHeight - Math.max(0, top) - 8);
    this.setStep(fitStep(this.record.size, width, height));
  }

  // Paints the whole field; returns nothing. The canvas keeps the screen's
  // own pixel density, so lines stay sharp on a phone.
  redraw() {
    if (!this.record || !this.record.size) return;
    const { width, height } = canvasSize(this.record.size, this.step);
    const ratio = window.devicePixelRatio || 1;
    const pixelsWide = Math.round(width * ratio);
    const pixelsHigh = Math.round(height * ratio);
    if (this.canvas.width !== pixelsWide || this.canvas.height !== pixelsHigh) {
      this.canvas.width = pixelsWide;
      this.canvas.height = pixelsHigh;
      this.canvas.style.width = `${width}px`;
      this.canvas.style.height = `${height}px`;
    }
    this.canvas.dataset.step = String(this.step);
    drawField(this.canvas.getContext('2d'), this.record, this.step, ratio);
  }

  clicked(e) {
    if (!this.record) return;
    const rect = this.canvas.getBoundingClientRect();
    const crossing = crossingAt(
      Math.floor(e.clientX - rect.left),
      Math.floor(e.clientY - rect.top),
      this.record.size,
      this.step,
    );
    if (crossing) this.onCrossing(crossing);
  }

  // Ctrl and the wheel (or a touchpad's pinch) zoom like «Больше»/«Меньше».
  wheeled(e) {
    if (!e.ctrlKey) return;
    e.preventDefault();
    this.zoom(e.deltaY < 0 ? 1 : -1);
  }
}
