// One game as the server told it: its players and clock, and its events
// applied in the order of their numbers. The record holds no rule of the
// game: each dot comes with its captures (the rings), the dots it took and
// freed, and the score, and the record only keeps them for drawing. An
// event it already has is left alone, and one that skips a number is not applied: the caller then asks
// the server for what it missed (catch_up.js). An event not shaped as the
// protocol says (event_check.js) counts its number and changes nothing.
// No DOM here.

import { isGameEvent } from './event_check.js';

export const kApplied = 'applied';
export const kAlreadySeen = 'seen';
export const kGap = 'gap';
export const kMalformed = 'malformed';

const kKeyStride = 128;

export class GameRecord {
  constructor(id) {
    this.id = id;
    this.red = '';
    this.green = '';
    this.size = 0;
    this.baseMs = 0;
    this.incrementMs = 0;
    this.rated = false;
    this.state = 'live';
    this.result = null;
    this.reason = null;
    this.ratings = null;
    this.lastSeq = 0;
    this.dots = [];
    this.rings = [];
    this.capturedRed = 0;
    this.capturedGreen = 0;
    this.clocks = { red: 0, green: 0 };
    this.toMove = 'red';
    this.clockArrivedAt = 0;
    this.offerBy = null;
    this.declinedBy = null;
    // the keys of the crossings whose dots are captured now
    this.captured = new Set();
  }

  // The game's summary from the lobby or a watch answer: who plays, the
  // field and clock. Events already applied stay as they are.
  takeSummary(game) {
    this.red = game.red;
    this.green = game.green;
    this.size = game.size;
    this.baseMs = game.base_ms;
    this.incrementMs = game.increment_ms;
    this.rated = Boolean(game.rated);
    if (this.lastSeq === 0) {
      this.capturedRed = game.captured_red ?? 0;
      this.capturedGreen = game.captured_green ?? 0;
      this.clocks = { red: game.base_ms, green: game.base_ms };
    }
  }

  // Applies one event of this game, `now` being when it arrived (for the
  // running clock). Returns kApplied, kAlreadySeen, kGap or kMalformed.
  apply(event, now = 0) {
    if (event === null || typeof event !== 'object' || !Number.isSafeInteger(event.seq)) return kMalformed;
    if (event.seq <= this.lastSeq) return kAlreadySeen;
    if (event.seq !== this.lastSeq + 1) return kGap;
    this.lastSeq = event.seq;
    if (!isGameEvent(event) || (event.event === 'dot' && this.size && (event.col > this.size || event.row > this.size))) {
      return kMalformed;
    }
    switch (event.event) {
      case 'start':
        this.takeStart(event);
        break;
      case 'dot':
        this.takeDot(event);
        break;
      case 'offer':
        this.offerBy = event.by;
        this.declinedBy = null;
        break;
      case 'decline':
        this.offerBy = null;
        this.declinedBy = event.by;
        break;
      case 'end':
        this.takeEnd(event);
        break;
      default:
        break;  // a later version's event: its number still counts
    }
    if (event.clocks) {
      this.clocks = { red: event.clocks.red, green: event.clocks.green };
      this.clockArrivedAt = now;
    }
    return kApplied;
  }

  takeStart(event) {
    this.red = event.red;
    this.green = event.green;
    this.size = event.size;
    this.baseMs = event.base_ms;
    this.incrementMs = event.increment_ms;
    this.rated = Boolean(event.rated);
    this.toMove = event.to_move ?? 'red';
  }

  takeDot(event) {
    this.dots.push({ side: event.side, col: event.col, row: event.row, seq: event.seq });
    for (const ring of event.captures ?? []) this.rings.push({ side: event.side, ring });
    for (const [c, r] of event.taken ?? []) this.captured.add(c * kKeyStride + r);
    for (const [c, r] of event.freed ?? []) this.captured.delete(c * kKeyStride + r);
    this.capturedRed = event.captured_red;
    this.capturedGreen = event.captured_green;
    this.toMove = event.to_move;
    this.offerBy = null;
  }

  takeEnd(event) {
    this.state = 'over';
    this.result = event.result;
    this.reason = event.reason;
    this.capturedRed = event.captured_red;
    this.capturedGreen = event.captured_green;
    this.ratings = event.ratings ?? null;
    this.offerBy = null;
  }

  // The side whose clock runs, or null when none does.
  runningSide() {
    return this.state === 'live' && this.lastSeq > 0 ? this.toMove : null;
  }

  // Whether the server said the dot was captured (and not freed since).
  isCaptured(dot) {
    return this.captured.has(dot.col * kKeyStride + dot.row);
  }

  lastDot() {
    return this.dots.length ? this.dots[this.dots.length - 1] : null;
  }

  // "red" or "green" when `name` plays this game, else null.
  sideOf(name) {
    if (name && name === this.red) return 'red';
    if (name && name === this.green) return 'green';
    return null;
  }
}
