// A player's finished games with their .sgf and .knv downloads, and the
// leaderboard.

import * as T from './texts.js';
import { el, fill } from './dom.js';
import { clockControlText } from './clock.js';
import { isGameSummary } from './event_check.js';

function historyRow(game) {
  const id = encodeURIComponent(String(game.game));
  return el(
    'tr',
    { 'data-game': game.game },
    el('td', {}, el('span', { class: 'side-red' }, game.red), ' — ', el('span', { class: 'side-green' }, game.green)),
    el('td', {}, `${game.size} × ${game.size}`),
    el('td', {}, clockControlText(game.base_ms, game.increment_ms)),
    el('td', {}, `${T.resultText(game.result)}${T.kReasons[game.reason] ?? ''}`),
    el('td', { class: 'final-score' }, T.scoreText(game.captured_red, game.captured_green)),
    el('td', {}, el('a', { href: `#game/${id}` }, T.kView)),
    el('td', {}, el('a', { class: 'sgf', href: `/games/${id}.sgf`, download: `krannovelt-${id}.sgf` }, '.sgf')),
    el('td', {}, el('a', { class: 'knv', href: `/games/${id}.knv`, download: `krannovelt-${id}.knv` }, '.knv')),
  );
}

// request(type, fields) → Promise; show(name) shows another player's games.
export function historyScreen(name, request, show) {
  const input = el('input', { id: 'history-name', value: name, maxlength: 20 });
  const title = el('h2', { id: 'history-title' }, T.kHistoryOf, name);
  const rows = el('tbody', { id: 'history-rows' });
  const message = el('p', { class: 'message refused', id: 'history-message' });
  const section = el(
    'section',
    { id: 'history' },
    title,
    el(
      'form',
      { class: 'row', onsubmit: (e) => { e.preventDefault(); show(input.value.trim()); } },
      el('label', {}, T.kPlayer, input),
      el('button', { type: 'submit' }, T.kShow),
    ),
    message,
    el('div', { class: 'table-box' }, el('table', {}, rows)),
  );
  if (name) {
    request('history', { name, limit: 100 }).then(
      (ok) => {
        const games = (Array.isArray(ok.games) ? ok.games : []).filter(isGameSummary);
        fill(rows, games.length ? games.map(historyRow) : el('tr', {}, el('td', {}, T.kNoGames)));
        section.dataset.ready = '1';
      },
      (error) => {
        message.textContent = T.refusalText(error);
        section.dataset.ready = '1';
      },
    );
  }
  return section;
}

export function leadersScreen(request) {
  const rows = el('tbody', { id: 'leader-rows' });
  const message = el('p', { class: 'message refused' });
  const section = el(
    'section',
    { id: 'leaders' },
    el('h2', {}, T.kLeaders),
    message,
    el(
      'div',
      { class: 'table-box' },
      el('table', {}, el('thead', {}, el('tr', {}, el('th', {}, '#'), el('th', {}, T.kPlayer), el('th', {}, T.kRating), el('th', {}, T.kGames))), rows),
    ),
  );
  request('leaderboard', { limit: 100 }).then(
    (ok) => {
      const players = (Array.isArray(ok.players) ? ok.players : []).filter((p) => p && typeof p.name === 'string');
      if (!players.length) message.textContent = T.kNoPlayers;
      message.classList.toggle('refused', false);
      fill(
        rows,
        players.map((p, i) =>
          el(
            'tr',
            {},
            el('td', {}, String(i + 1)),
            el('td', {}, el('a', { href: `#history/${encodeURIComponent(p.name)}` }, p.name)),
            el('td', {}, `${Math.round(p.rating)} ± ${Math.round(p.deviation)}`),
            el('td', {}, String(p.games)),
          ),
        ),
      );
      section.dataset.ready = '1';
    },
    (error) => {
      message.textContent = T.refusalText(error);
    },
  );
  return section;
}
