// One game on the page: both players with their clocks, the score and the
// side to move, the field, and for a player «Сдаться», «Предложить
// закончить» and the answer to the other side's offer. A click sends the
// dot; the server's answer or refusal (with its reason) and its events are
// all the page shows. A dot whose answer a lost connection swallowed is
// settled once the game has caught up (catch_up.js).

import * as T from './texts.js';
import { el } from './dom.js';
import { clocksAt, formatClock } from './clock.js';
import { kDisconnected } from './client.js';
import { kPlayResend, pendingPlayAfterCatchUp, takeEvent } from './catch_up.js';
import { FieldView } from './field_view.js';

const kTickMs = 100;

export class GameScreen {
  // request(type, fields) → Promise; onBack() leaves the game.
  constructor(record, me, request, onBack) {
    this.record = record;
    this.me = me;
    this.request = request;
    this.pending = null;
    this.catchUpTo = null;
    this.refusals = 0;
    this.fitted = false;
    this.field = new FieldView((crossing) => this.play(crossing));
    this.redName = el('span', { class: 'side-red', id: 'red-name' });
    this.greenName = el('span', { class: 'side-green', id: 'green-name' });
    this.redClock = el('span', { class: 'clock', id: 'red-clock' });
    this.greenClock = el('span', { class: 'clock', id: 'green-clock' });
    this.score = el('span', { class: 'score', id: 'score' });
    this.turn = el('span', { id: 'turn' });
    this.message = el('p', { class: 'message', id: 'game-message' });
    this.moves = el('ol', { id: 'moves' });
    this.offerBox = el(
      'div',
      { class: 'tools', id: 'offer-box', hidden: true },
      this.offerText = el('span', { id: 'offer-text' }),
      el('button', { id: 'accept-end', onclick: () => this.send('accept_end') }, T.kAcceptEnd),
      el('button', { id: 'decline-end', onclick: () => this.send('decline_end') }, T.kDeclineEnd),
    );
    this.playerTools = el(
      'div',
      { class: 'tools', id: 'player-tools' },
      el('button', { id: 'resign', onclick: () => this.resign() }, T.kResign),
      el('button', { id: 'offer-end', onclick: () => this.offer() }, T.kOfferEnd),
    );
    this.element = el(
      'section',
      { id: 'game', 'data-game': record.id },
      el(
        'div',
        { class: 'players' },
        el('span', {}, this.redName, ' ', this.redClock),
        el('span', {}, this.greenName, ' ', this.greenClock),
        el('span', {}, `${T.kScore} `, this.score),
        this.turn,
      ),
      this.message,
      this.offerBox,
      el(
        'div',
        { class: 'tools' },
        this.playerTools,
        el('button', { id: 'zoom-in', onclick: () => this.field.zoom(1) }, T.kZoomIn),
        el('button', { id: 'zoom-out', onclick: () => this.field.zoom(-1) }, T.kZoomOut),
        el('button', { id: 'zoom-fit', onclick: () => this.field.fit() }, T.kFit),
        el('button', { id: 'back', onclick: onBack }, T.kBackToLobby),
      ),
      this.field.box,
      el('details', { class: 'moves' }, el('summary', {}, T.kMoves), this.moves),
    );
    this.timer = setInterval(() => this.showClocks(), kTickMs);
    this.onResize = () => this.field.resized();
    window.addEventListener('resize', this.onResize);
    this.update();
  }

  close() {
    clearInterval(this.timer);
    window.removeEventListener('resize', this.onResize);
  }

  mySide() {
    return this.record.sideOf(this.me);
  }

  // One event of this game from the server.
  take(event) {
    const refill = takeEvent(this.record, event, performance.now());
    if (refill) this.request(refill.type, refill.fields).catch(() => {});
    if (event.event === 'decline' && event.by !== this.mySide() && this.mySide()) this.say(T.kOfferDeclined, false);
    this.settleLostPlay();
    this.update();
  }

  // The watch answer came: the game's summary with its last event's
  // number; the events missed follow it.
  watched(game) {
    this.record.takeSummary(game);
    this.catchUpTo = Number.isSafeInteger(game.seq) ? game.seq : this.record.lastSeq;
    this.settleLostPlay();
    this.update();
  }

  // A dot whose answer the lost connection swallowed is settled once the
  // record has every event the server had when the page came back.
  settleLostPlay() {
    const pending = this.pending;
    if (!pending || !pending.lost || this.catchUpTo === null || this.record.lastSeq < this.catchUpTo) return;
    this.pending = null;
    this.catchUpTo = null;
    if (pendingPlayAfterCatchUp(this.record, pending, this.mySide()) === kPlayResend) {
      this.sendPlay({ col: pending.col, row: pending.row, after: pending.after });
    }
  }

  play({ col, row }) {
    if (!this.mySide() || this.record.state !== 'live' || this.pending) return;
    this.sendPlay({ col, row, after: this.record.lastSeq });
  }

  sendPlay(pending) {
    this.pending = pending;
    this.say('', false);
    this.request('play', { game: this.record.id, col: pending.col, row: pending.row, after: pending.after }).then(
      () => {
        if (this.pending === pending) this.pending = null;
      },
      (error) => {
        if (error.code === kDisconnected) {
          pending.lost = true;  // settled after the catch-up
          return;
        }
        if (this.pending === pending) this.pending = null;
        this.refusals += 1;
        this.element.dataset.refusals = String(this.refusals);
        this.say(T.refusalText(error), true);
      },
    );
  }

  resign() {
    if (!window.confirm(T.kResignQuestion)) return;
    this.send('resign');
  }

  offer() {
    this.send('offer_end').then((ok) => ok && this.say(T.kOfferSent, false));
  }

  send(type) {
    return this.request(type, { game: this.record.id }).then(
      () => true,
      (error) => {
        this.say(T.refusalText(error), true);
        return false;
      },
    );
  }

  say(text, refused) {
    this.message.textContent = text;
    this.message.classList.toggle('refused', refused);
  }

  endText() {
    const r = this.record;
    const parts = [`${T.kGameEnded}${T.resultText(r.result)}${T.kReasons[r.reason] ?? ''}`];
    const side = this.mySide();
    const change = side && r.ratings && r.ratings[side];
    if (change) {
      const sign = change.change > 0 ? '+' : '';
      parts.push(`${T.kRatingChange}${Math.round(change.rating)} (${sign}${Math.round(change.change)})`);
    }
    return parts.join('. ');
  }

  update() {
    const r = this.record;
    this.redName.textContent = r.red;
    this.greenName.textContent = r.green;
    this.score.textContent = T.scoreText(r.capturedRed, r.capturedGreen);
    const side = this.mySide();
    const live = r.state === 'live';
    if (live) {
      this.turn.textContent = side === r.toMove ? `${T.turnText(r.toMove)}. ${T.kYourMove}` : T.turnText(r.toMove);
    } else {
      this.turn.textContent = '';
      this.say(this.endText(), false);
    }
    this.element.dataset.state = r.state;
    this.element.dataset.seq = String(r.lastSeq);
    this.element.dataset.dots = String(r.dots.length);
    this.element.dataset.toMove = live ? r.toMove : '';
    this.element.dataset.side = side ?? '';
    this.playerTools.hidden = !side || !live;
    this.offerBox.hidden = !(live && side && r.offerBy && r.offerBy !== side);
    this.offerText.textContent = `${T.kOfferFrom}${T.scoreText(r.capturedRed, r.capturedGreen)}${T.kOfferAgree}`;
    if (!this.fitted && r.size && this.element.isConnected) {
      this.fitted = true;
      this.field.record = r;
      this.field.fit();
    }
    this.field.show(r);
    this.showMoves();
    this.showClocks();
  }

  // The dots in the order played, one item each («К 5,4»): appended as
  // they come, rebuilt only if the record was started again.
  showMoves() {
    const dots = this.record.dots;
    if (this.moves.children.length > dots.length) this.moves.replaceChildren();
    for (let i = this.moves.children.length; i < dots.length; ++i) {
      const d = dots[i];
      this.moves.appendChild(
        el('li', { class: `side-${d.side}` }, `${d.side === 'red' ? T.kRedShort : T.kGreenShort} ${d.col},${d.row}`),
      );
    }
  }

  showClocks() {
    const r = this.record;
    const running = r.runningSide();
    const shown = clocksAt(r.clocks, running, r.clockArrivedAt, performance.now());
    this.redClock.textContent = formatClock(shown.red);
    this.greenClock.textContent = formatClock(shown.green);
    this.redClock.classList.toggle('running', running === 'red');
    this.greenClock.classList.toggle('running', running === 'green');
  }
}
