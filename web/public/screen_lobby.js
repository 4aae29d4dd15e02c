// The lobby: post a seek (size, colour, clock, rated, to whom), challenge
// one of the server's bots, accept or cancel open seeks, and go to one's
// own games or watch the others'. Kept up to date by the lobby's events.

import * as T from './texts.js';
import { el, fill } from './dom.js';
import { clockControlText } from './clock.js';

function numberInput(id, value, min, max) {
  return el('input', { id, type: 'number', value: String(value), min: String(min), max: String(max) });
}

function seekRow(seek, me, actions) {
  const mine = seek.by === me;
  const button = mine
    ? el('button', { class: 'cancel-seek', onclick: () => actions.cancel(seek.seek) }, T.kCancel)
    : el('button', { class: 'accept-seek', onclick: () => actions.accept(seek.seek) }, T.kAccept);
  return el(
    'tr',
    { 'data-seek': seek.seek },
    el('td', { class: 'seek-by' }, seek.by),
    el('td', {}, `${seek.size} × ${seek.size}`),
    el('td', {}, T.colorName(seek.color)),
    el('td', {}, clockControlText(seek.base_ms, seek.increment_ms)),
    el('td', {}, seek.rated ? T.kRatedYes : T.kRatedNo),
    el('td', { class: 'seek-to' }, seek.to ? T.kAddressedTo + seek.to : ''),
    el('td', {}, button),
  );
}

function gameRow(game, buttonText, open) {
  return el(
    'tr',
    { 'data-game': game.game },
    el('td', {}, el('span', { class: 'side-red' }, game.red), ' — ', el('span', { class: 'side-green' }, game.green)),
    el('td', {}, `${game.size} × ${game.size}`),
    el('td', {}, clockControlText(game.base_ms, game.increment_ms)),
    el('td', {}, T.scoreText(game.captured_red ?? 0, game.captured_green ?? 0)),
    el('td', {}, el('button', { class: 'open-game', onclick: () => open(game.game) }, buttonText)),
  );
}

export class LobbyScreen {
  // actions: post(fields) → Promise, accept(id), cancel(id), open(id)
  constructor(actions) {
    this.actions = actions;
    this.size = numberInput('seek-size', 15, 10, 63);
    this.color = el(
      'select',
      { id: 'seek-color' },
      el('option', { value: 'any' }, T.kColorAny),
      el('option', { value: 'red' }, T.kColorRed),
      el('option', { value: 'green' }, T.kColorGreen),
    );
    this.base = numberInput('seek-base', 5, 1, 180);
    this.increment = numberInput('seek-increment', 3, 0, 600);
    this.rated = el('input', { id: 'seek-rated', type: 'checkbox' });
    this.to = el('input', { id: 'seek-to', maxlength: 20 });
    this.message = el('p', { class: 'message', id: 'lobby-message' });
    this.seeks = el('tbody', { id: 'seeks' });
    this.mine = el('tbody', { id: 'my-games' });
    this.live = el('tbody', { id: 'live-games' });
    this.element = el(
      'div',
      { id: 'lobby' },
      el(
        'section',
        {},
        el('h2', {}, T.kPostSeekTitle),
        el(
          'form',
          { class: 'row', id: 'seek-form', onsubmit: (e) => this.post(e, this.to.value.trim()) },
          el('label', {}, T.kSeekSize, this.size),
          el('label', {}, T.kSeekColor, this.color),
          el('label', {}, T.kSeekBase, this.base),
          el('label', {}, T.kSeekIncrement, this.increment),
          el('label', { class: 'check' }, this.rated, T.kSeekRated),
          el('label', {}, T.kSeekTo, this.to),
          el('button', { type: 'submit', id: 'post-seek' }, T.kPostSeek),
        ),
        el(
          'div',
          { class: 'row', id: 'bots' },
          el('span', {}, `${T.kBots}:`),
          T.kLevelNames.map((bot) =>
            el('button', { type: 'button', class: 'bot', 'data-bot': bot, onclick: (e) => this.post(e, bot) }, bot),
          ),
        ),
        this.message,
      ),
      el('section', {}, el('h2', {}, T.kMyGames), el('div', { class: 'table-box' }, el('table', {}, this.mine))),
      el('section', {}, el('h2', {}, T.kOpenSeeks), el('div', { class: 'table-box' }, el('table', {}, this.seeks))),
      el('section', {}, el('h2', {}, T.kLiveGames), el('div', { class: 'table-box' }, el('table', {}, this.live))),
    );
  }

  // The form's seek, to `to` when not empty; a field out of range is said
  // here and nothing is sent.
  post(e, to) {
    e.preventDefault();
    const size = Number(this.size.value);
    const base = Number(this.base.value);
    const increment = Number(this.increment.value);
    if (!Number.isInteger(size) || size < 10 || size > 63) {
      this.say(T.kBadSize, true);
      return;
    }
    if (!(base >= 1 && base <= 180) || !(increment >= 0 && increment <= 600)) {
      this.say(T.kBadClock, true);
      return;
    }
    const fields = {
      size,
      color: this.color.value,
      base_ms: Math.round(base * 60000),
      increment_ms: Math.round(increment * 1000),
      rated: this.rated.checked,
    };
    if (to) fields.to = to;
    this.actions.post(fields).then(
      () => this.say(T.kSeekPosted, false),
      (error) => this.say(T.refusalText(error), true),
    );
  }

  say(text, refused) {
    this.message.textContent = text;
    this.message.classList.toggle('refused', refused);
  }

  // lobby: {seeks: Map id → SEEK, games: Map id → GAME}; me: the account.
  update(lobby, me) {
    const seeks = [...lobby.seeks.values()];
    fill(
      this.seeks,
      seeks.length ? seeks.map((s) => seekRow(s, me, this.actions)) : el('tr', {}, el('td', {}, T.kNoSeeks)),
    );
    const games = [...lobby.games.values()].filter((g) => g.state !== 'over');
    const mine = games.filter((g) => g.red === me || g.green === me);
    const others = games.filter((g) => g.red !== me && g.green !== me);
    fill(this.mine, mine.map((g) => gameRow(g, T.kContinue, this.actions.open)));
    fill(
      this.live,
      others.length ? others.map((g) => gameRow(g, T.kWatch, this.actions.open)) : el('tr', {}, el('td', {}, T.kNoLiveGames)),
    );
    this.element.dataset.ready = '1';
  }
}
