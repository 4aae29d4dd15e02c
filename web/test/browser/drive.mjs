// Driving the page as a person does: sign in, post or accept a seek, click
// or tap crossings of the field, and read what the page shows. The field's
// crossing (c, r) is at pixel (c * step + 3, r * step + 3) of its canvas,
// the step being the one the page shows it at.

import { until } from './support.mjs';

const kWaitMs = 20000;

export async function signInAsGuest(page) {
  await page.waitForSelector('#guest', { timeout: kWaitMs });
  await page.click('#guest');
  await page.waitForSelector('#lobby[data-ready]', { timeout: kWaitMs });
  return page.$eval('#my-name', (e) => e.textContent);
}

export async function setField(page, selector, value) {
  await page.$eval(selector, (e, v) => {
    if (e.type === 'checkbox') e.checked = v;
    else e.value = v;
  }, value);
}

// Posts a seek from the lobby's form, or challenges a bot when `bot` names one.
export async function postSeek(page, { size = 10, color = 'red', baseMinutes = 10, incrementSeconds = 0, to = '', bot = null } = {}) {
  await setField(page, '#seek-size', String(size));
  await setField(page, '#seek-color', color);
  await setField(page, '#seek-base', String(baseMinutes));
  await setField(page, '#seek-increment', String(incrementSeconds));
  await setField(page, '#seek-to', to);
  if (bot) await page.click(`button.bot[data-bot="${bot}"]`);
  else await page.click('#post-seek');
}

// Accepts the open seek posted by `name`, once the lobby lists it.
export async function acceptSeekOf(page, name) {
  const row = await until(async () => {
    const rows = await page.$$('#seeks tr[data-seek]');
    for (const r of rows) {
      if ((await r.$eval('.seek-by', (e) => e.textContent)) === name) return r;
    }
    return null;
  }, kWaitMs, `the seek of ${name}`);
  await (await row.$('button.accept-seek')).click();
}

// Waits for the game screen; returns the game's number.
export async function gameShown(page) {
  await page.waitForSelector('#game[data-seq]', { timeout: kWaitMs });
  await page.waitForFunction(() => Number(document.querySelector('#game').dataset.seq) >= 1, { timeout: kWaitMs });
  return Number(await page.$eval('#game', (e) => e.dataset.game));
}

export function gameData(page) {
  return page.$eval('#game', (e) => ({
    seq: Number(e.dataset.seq),
    state: e.dataset.state,
    toMove: e.dataset.toMove,
    side: e.dataset.side,
    refusals: Number(e.dataset.refusals ?? 0),
    dots: Number(e.dataset.dots),
  }));
}

export async function waitSeq(page, atLeast) {
  await page.waitForFunction((n) => Number(document.querySelector('#game')?.dataset.seq) >= n, { timeout: kWaitMs }, atLeast);
}

// The crossing's point on the screen, the field scrolled to show it.
export async function crossingPoint(page, col, row) {
  return page.$eval('#field', (canvas, c, r) => {
    const step = Number(canvas.dataset.step);
    const box = canvas.parentElement;
    const x = c * step + 3;
    const y = r * step + 3;
    box.scrollLeft = Math.max(0, x - box.clientWidth / 2);
    box.scrollTop = Math.max(0, y - box.clientHeight / 2);
    const rect = canvas.getBoundingClientRect();
    if (rect.top + y < 0 || rect.top + y > window.innerHeight) window.scrollBy(0, rect.top + y - window.innerHeight / 2);
    const after = canvas.getBoundingClientRect();
    return { x: after.left + x + 0.5, y: after.top + y + 0.5 };
  }, col, row);
}

// Clicks (or taps) a crossing and waits for the server's word: true when
// the page shows this very dot as the last one played, the refusal's text
// when the page shows one, or null when the game ended instead.
export async function playAt(page, col, row, { touch = false } = {}) {
  const before = await gameData(page);
  const { x, y } = await crossingPoint(page, col, row);
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
  await page.waitForFunction(
    (dots, refusals) => {
      const g = document.querySelector('#game').dataset;
      return Number(g.dots) > dots || Number(g.refusals ?? 0) > refusals || g.state === 'over';
    },
    { timeout: kWaitMs },
    before.dots,
    before.refusals,
  );
  const after = await gameData(page);
  if (after.refusals > before.refusals) return page.$eval('#game-message', (e) => e.textContent);
  const moves = await movesShown(page);
  if (after.dots > before.dots && moves[before.dots] === moveText(before.side, col, row)) return true;
  return null;
}

// Waits for `selector` on `page`; on a timeout the error says what the
// pages' game messages read, which tells why more often than not.
export async function shown(page, selector, ...others) {
  try {
    return await page.waitForSelector(selector, { timeout: kWaitMs });
  } catch (error) {
    const said = await Promise.all([page, ...others].map((p) => p.$eval('#game-message', (e) => e.textContent).catch(() => '?')));
    throw new Error(`${selector} not shown (${error.message}); the pages say: ${said.map((t) => `«${t}»`).join(', ')}`);
  }
}

export function movesShown(page) {
  return page.$$eval('#moves li', (items) => items.map((li) => li.textContent));
}

export function scoreShown(page) {
  return page.$eval('#score', (e) => e.textContent);
}

export async function linkState(page) {
  return page.evaluate(() => document.body.dataset.link);
}

// The crossings of a size x size field, column by column.
export function allCrossings(size) {
  const list = [];
  for (let c = 1; c <= size; ++c) for (let r = 1; r <= size; ++r) list.push([c, r]);
  return list;
}

// The text the page shows for a dot: «К 5,4» for Red, «З 5,5» for Green.
export function moveText(side, col, row) {
  return `${side === 'red' ? 'К' : 'З'} ${col},${row}`;
}
