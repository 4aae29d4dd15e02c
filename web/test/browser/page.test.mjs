// The web page in Debian's Chromium against a real krannovelt-server (a
// temporary SQLite database, the bots on): the first page's size and the
// time to the lobby, two pages playing a 10 x 10 game to the full board
// while a third watches, a page playing «Кретин» by touch at a phone's
// width, a server restarted mid-game, text typed by users shown as text,
// the field's colours in a screenshot, and the redraw of a full 63 x 63
// field. Figures are printed, not asserted as timings.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  Server, freePort, launchBrowser, openPage, readPng, removeFolder, replayScore, tempFolder, until,
} from './support.mjs';
import {
  acceptSeekOf, allCrossings, crossingPoint, gameData, gameShown, linkState, moveText, movesShown, playAt, postSeek,
  scoreShown, setField, shown, signInAsGuest, waitSeq,
} from './drive.mjs';


let folder;
let server;
let browser;
const pages = [];

async function newPage(options) {
  const page = await openPage(browser, server.base, options);
  page.cspViolations = [];
  page.on('console', (message) => {
    if (/Content.Security.Policy/i.test(message.text())) page.cspViolations.push(message.text());
  });
  pages.push(page);
  return page;
}

// Closes the pages a test is done with (their sockets too); their errors
// are still checked at the end.
async function closePages(...list) {
  for (const page of list) await page.browserContext().close();
}

function parseMove(text) {
  const [mark, at] = text.split(' ');
  const [col, row] = at.split(',').map(Number);
  return { side: mark === 'К' ? 'red' : 'green', col, row };
}

// Plays a game from the side to move's page until it is over: first the
// `opening` crossings in order, then every crossing the page does not show
// taken, column by column; a refused crossing (inside a capture) is not
// tried again. `players` maps a side to its page, or to null for a bot.
// Returns the dots as played.
async function playToEnd(players, opening = [], { touch = false, onDot = async () => {} } = {}) {
  const watching = Object.values(players).filter(Boolean);
  const refused = new Set();
  const queue = [...opening];
  const played = [];
  for (let round = 0; round < 400; ++round) {
    const seq = Math.max(...(await Promise.all(watching.map(async (p) => (await gameData(p)).seq))));
    await Promise.all(watching.map((p) => waitSeq(p, seq)));
    const now = await gameData(watching[0]);
    if (now.state === 'over') return played;
    const page = players[now.toMove];
    if (!page) {  // the bot's turn: its dot or the end comes by itself
      await watching[0].waitForFunction(
        (n) => Number(document.querySelector('#game').dataset.seq) > n, { timeout: 60000 }, now.seq);
      continue;
    }
    const taken = new Set((await movesShown(page)).map((t) => { const m = parseMove(t); return `${m.col},${m.row}`; }));
    let next = queue.shift();
    if (!next) next = allCrossings(10).find(([c, r]) => !taken.has(`${c},${r}`) && !refused.has(`${c},${r}`));
    assert.ok(next, 'a free crossing to try while the game goes on');
    const [col, row] = next;
    const answer = await playAt(page, col, row, { touch });
    if (answer === true) {
      played.push({ side: now.toMove, col, row });
      await onDot(played);
    } else if (answer !== null) {
      assert.match(answer, /внутри окружения|занята/, `the refusal of ${col},${row}`);
      refused.add(`${col},${row}`);
    }
  }
  assert.fail('the game did not end within 400 rounds');
}

// The page's history of `name`: the game's row, its final score and links.
async function historyRow(page, name, game) {
  await page.evaluate((h) => { location.hash = h; }, `#history/${encodeURIComponent(name)}`);
  await page.waitForSelector('#history[data-ready]', { timeout: 20000 });
  return page.$eval(`#history-rows tr[data-game="${game}"]`, (tr) => ({
    score: tr.querySelector('.final-score').textContent,
    sgf: tr.querySelector('a.sgf').getAttribute('href'),
    knv: tr.querySelector('a.knv').getAttribute('href'),
  }));
}

async function savedGameScore(game) {
  const reply = await fetch(`${server.base}/games/${game}.knv`);
  assert.equal(reply.status, 200);
  const file = path.join(folder, `game-${game}.knv`);
  writeFileSync(file, Buffer.from(await reply.arrayBuffer()));
  return replayScore(file);
}

// Two guests in a game of size x size that the first posted as Red.
async function twoGuestsInAGame({ size = 10, redScreen = {} } = {}) {
  const red = await newPage(redScreen);
  const green = await newPage();
  const redName = await signInAsGuest(red);
  await signInAsGuest(green);
  await postSeek(red, { size, color: 'red' });
  await acceptSeekOf(green, redName);
  const game = await gameShown(green);
  assert.equal(await gameShown(red), game);
  return { red, green, game, redName };
}

// Red's diamond around Green's dot at 5,5, closed by Red's fourth dot.
const kDiamondOpening = [[5, 4], [5, 5], [6, 5], [1, 1], [5, 6], [1, 2], [4, 5]];

describe('the web page against a real server', { timeout: 600000 }, () => {
  before(async () => {
    folder = tempFolder('web');
    server = new Server(await freePort(), folder);
    await server.start();
    browser = await launchBrowser(path.join(folder, 'profile'));
  });

  after(async () => {
    for (const page of pages) {
      assert.deepEqual(page.errors, [], 'no script error on any page');
      assert.deepEqual(page.cspViolations, [], 'nothing the policy refused');
    }
    await browser?.close();
    await server?.stop();
    removeFolder(folder);
  });

  test('the first page comes with everything in its size, and the lobby shows quickly', async (t) => {
    const page = await openPage(browser, null);
    pages.push(page);
    page.cspViolations = [];
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    let files = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; files += 1; });
    const reply = await page.goto(server.base, { waitUntil: 'networkidle0' });
    const policy = reply.headers()['content-security-policy'] ?? '';
    assert.match(policy, /(script-src|default-src) 'self'/);
    assert.doesNotMatch(policy, /unsafe-inline|unsafe-eval/);
    assert.equal(await page.$eval('html', (e) => e.lang), 'ru');
    await page.waitForSelector('#signin');
    const signIn = await page.evaluate(() => performance.getEntriesByName('signin-shown')[0].startTime);
    t.diagnostic(`first page: ${(bytes / 1024).toFixed(1)} KB transferred in ${files} files (limit 200 KB); its sign-in shown ${signIn.toFixed(0)} ms after it was asked for`);
    assert.ok(files >= 5, 'the page and its modules were counted');

    await signInAsGuest(page);
    await page.setCacheEnabled(false);
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#lobby[data-ready]', { timeout: 20000 });
    const shown = await page.evaluate(() => performance.getEntriesByName('lobby-shown')[0].startTime);
    t.diagnostic(`lobby shown ${shown.toFixed(0)} ms after the page was asked for (reload, no cache, the kept token; limit 1000 ms)`);
    await closePages(page);
  });

  test('two pages play a 10 x 10 game to the full board, a third watches every dot, and all agree with the saved game', async () => {
    const { red, green, game, redName } = await twoGuestsInAGame();
    const watcher = await newPage();
    await signInAsGuest(watcher);
    let watching = false;
    const played = await playToEnd({ red, green }, kDiamondOpening, {
      onDot: async (dots) => {
        if (dots.length === 7) {
          assert.equal(await scoreShown(red), '0:1');  // Red's ring took Green's dot
          assert.equal(await scoreShown(green), '0:1');
        }
        if (dots.length === 9 && !watching) {  // the watcher comes in mid-game
          watching = true;
          await watcher.waitForSelector(`#live-games tr[data-game="${game}"] button`, { timeout: 20000 });
          await watcher.click(`#live-games tr[data-game="${game}"] button`);
          await waitSeq(watcher, 10);
        }
      },
    });
    const final = await gameData(red);
    assert.equal(final.state, 'over');
    await waitSeq(green, final.seq);
    await waitSeq(watcher, final.seq);
    const want = played.map((d) => moveText(d.side, d.col, d.row));
    for (const page of [red, green, watcher]) assert.deepEqual(await movesShown(page), want);
    assert.equal((await gameData(watcher)).side, '');  // a watcher has no side
    const message = await red.$eval('#game-message', (e) => e.textContent);
    assert.match(message, /^Игра окончена: (выиграли Красные|выиграли Зелёные|ничья) \(поле заполнено\)/);

    const score = await scoreShown(red);
    assert.equal(await scoreShown(green), score);
    assert.equal(await scoreShown(watcher), score);
    assert.equal(await savedGameScore(game), score);
    const row = await historyRow(red, redName, game);
    assert.equal(row.score, score);
    const sgf = await fetch(new URL(row.sgf, server.base));
    assert.equal(sgf.status, 200);
    assert.match(await sgf.text(), /^\(;/);
    assert.equal((await fetch(new URL(row.knv, server.base))).status, 200);
    await closePages(red, green, watcher);
  });

  test('a page plays «Кретин» to the end of a 10 x 10 game by touch at a phone\'s width', async () => {
    const page = await newPage({ width: 360, height: 640, touch: true });
    await signInAsGuest(page);
    const width = await page.evaluate(() => document.scrollingElement.scrollWidth);
    assert.ok(width <= 360, `the lobby fits a phone's width (${width} px)`);
    await postSeek(page, { size: 10, color: 'red', bot: 'Кретин' });
    const game = await gameShown(page);
    const box = await page.$eval('#field-box', (e) => e.getBoundingClientRect().right);
    assert.ok(box <= 360, `the field fits a phone's width (${box})`);
    const played = await playToEnd({ red: page, green: null }, [], { touch: true });
    assert.ok(played.length >= 20, `the page played ${played.length} dots`);
    const moves = await movesShown(page);
    assert.ok(moves.some((m) => m.startsWith('З')), 'the bot answered');
    assert.equal((await gameData(page)).state, 'over');
    assert.equal(await savedGameScore(game), await scoreShown(page));
    await closePages(page);
  });

  test('a large field scrolls on a phone, and a tap lands on the crossing tapped', async () => {
    const { red, green } = await twoGuestsInAGame({ size: 40, redScreen: { width: 360, height: 640, touch: true } });
    const fitted = await red.$eval('#field', (e) => [Number(e.dataset.step), e.offsetWidth, e.parentElement.clientWidth]);
    assert.ok(fitted[0] >= 5 && fitted[0] < 10 && fitted[1] <= fitted[2], `a 40 x 40 field fits a phone's width (${fitted})`);
    for (let i = 0; i < 12; ++i) await red.tap('#zoom-in');
    const box = await red.$eval('#field-box', (e) => ({ step: Number(e.firstChild.dataset.step), scroll: e.scrollWidth, width: e.clientWidth }));
    assert.equal(box.step, fitted[0] + 12);
    assert.ok(box.scroll > 2 * box.width, `the field scrolls in its box (${box.scroll} in ${box.width})`);
    assert.equal(await playAt(red, 38, 37, { touch: true }), true);
    await waitSeq(green, (await gameData(red)).seq);
    assert.deepEqual(await movesShown(green), [moveText('red', 38, 37)]);
    assert.equal(await playAt(green, 2, 3), true);
    await waitSeq(red, (await gameData(green)).seq);
    assert.equal(await playAt(red, 3, 39, { touch: true }), true);
    await waitSeq(green, (await gameData(red)).seq);
    assert.deepEqual(await movesShown(green), [moveText('red', 38, 37), moveText('green', 2, 3), moveText('red', 3, 39)]);
    await closePages(red, green);
  });

  test('the server restarted mid-game: both pages come back and go on with every dot', async () => {
    const { red, green } = await twoGuestsInAGame();
    const first = [[3, 3], [7, 7], [3, 4], [7, 6], [4, 3], [6, 7]];
    const played = [];
    for (const [i, [c, r]] of first.entries()) {
      const page = i % 2 === 0 ? red : green;
      assert.equal(await playAt(page, c, r), true);
      played.push(moveText(i % 2 === 0 ? 'red' : 'green', c, r));
      await waitSeq(i % 2 === 0 ? green : red, (await gameData(page)).seq);
    }
    await server.stop(true);  // as kill -9
    await until(async () => (await linkState(red)) === 'lost' && (await linkState(green)) === 'lost', 20000, 'both pages to say the link is lost');
    assert.match(await red.$eval('#link-state', (e) => e.textContent), /потеряна/);
    await server.start();
    await until(async () => (await linkState(red)) === 'open' && (await linkState(green)) === 'open', 20000, 'both pages back');
    const second = [[8, 8], [2, 2], [8, 9], [2, 3]];
    for (const [i, [c, r]] of second.entries()) {
      const page = i % 2 === 0 ? red : green;
      await until(async () => (await gameData(page)).toMove === (i % 2 === 0 ? 'red' : 'green'), 20000, 'the turn');
      assert.equal(await playAt(page, c, r), true);
      played.push(moveText(i % 2 === 0 ? 'red' : 'green', c, r));
    }
    // A dot clicked just as the server dies: whether or not it was taken,
    // once the server is back the page has it exactly once.
    await until(async () => (await gameData(red)).toMove === 'red', 20000, 'Red to move');
    const { x, y } = await crossingPoint(red, 5, 5);
    await red.mouse.click(x, y);
    await server.stop(true);
    await server.start();
    const lost = moveText('red', 5, 5);
    await until(async () => (await movesShown(red)).includes(lost) && (await movesShown(green)).includes(lost), 30000, 'the dot after the second restart');
    played.push(lost);
    assert.equal((await gameData(red)).toMove, 'green');
    await until(async () => (await linkState(red)) === 'open' && (await linkState(green)) === 'open', 20000, 'both pages back again');

    const seq = (await gameData(green)).seq;
    await waitSeq(red, seq);
    assert.deepEqual(await movesShown(red), played);
    assert.deepEqual(await movesShown(green), played);
    assert.equal((await gameData(red)).state, 'live');

    // An offer to end declined, then one accepted: the score stands.
    await red.click('#offer-end');
    await shown(green, '#offer-box:not([hidden])', red);
    assert.equal(await green.$eval('#offer-text', (e) => e.textContent), 'Соперник предлагает закончить игру при счёте 0:0. Согласны?');
    await green.click('#decline-end');
    await red.waitForFunction(() => document.querySelector('#game-message').textContent === 'Предложение закончить отклонено', { timeout: 20000 });
    await red.click('#offer-end');
    await shown(green, '#offer-box:not([hidden])', red);
    await green.click('#accept-end');
    for (const page of [red, green]) {
      await page.waitForSelector('#game[data-state="over"]', { timeout: 20000 });
      assert.equal(await page.$eval('#game-message', (e) => e.textContent), 'Игра окончена: ничья (по согласию)');
      assert.equal(await page.$eval('#player-tools', (e) => e.hidden), true);
    }
    await closePages(red, green);
  });

  test('what users type reaches the page as text, never as markup', async () => {
    const page = await newPage();
    const markup = '<img src=x onerror="window.__pwned=1">';
    await page.waitForSelector('#register');
    await page.type('#signin-name', markup);
    await page.type('#signin-password', 'password-1234');
    await page.click('#register');
    await page.waitForFunction(() => document.querySelector('#signin-message').textContent !== '', { timeout: 20000 });
    await signInAsGuest(page);
    await postSeek(page, { size: 10, to: markup });
    await page.waitForFunction(() => document.querySelector('#lobby-message').textContent !== '', { timeout: 20000 });
    await page.evaluate((h) => { location.hash = h; }, `#history/${encodeURIComponent(markup)}`);
    await page.waitForSelector('#history[data-ready]', { timeout: 20000 });
    assert.equal(await page.$eval('#history-title', (e) => e.textContent), `Игры игрока ${markup}`);
    assert.equal(await page.$eval('#history-name', (e) => e.value), markup);
    assert.equal(await page.evaluate(() => document.querySelectorAll('main img, main b, main i').length), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    await closePages(page);
  });

  test('accounts register, sign out and log in again, play a rated game, and the leaderboard shows them', async () => {
    const page = await newPage();
    const name = `Игрок_${process.pid % 100000}`;
    await page.waitForSelector('#register');
    await page.type('#signin-name', name);
    await page.type('#signin-password', 'пароль-надёжный');
    await page.click('#register');
    await page.waitForSelector('#lobby[data-ready]', { timeout: 20000 });
    assert.equal(await page.$eval('#my-name', (e) => e.textContent), name);
    await page.click('#sign-out');
    await page.waitForSelector('#signin', { timeout: 20000 });
    assert.equal(await page.evaluate(() => sessionStorage.length), 0, 'the token is gone with the sign-out');
    await page.type('#signin-name', name);
    await page.type('#signin-password', 'неверный-пароль');
    await page.click('#login');
    await page.waitForFunction(() => document.querySelector('#signin-message').textContent !== '', { timeout: 20000 });
    assert.equal(await page.$eval('#signin-message', (e) => e.textContent), 'Неверное имя или пароль');
    await page.$eval('#signin-password', (e) => { e.value = ''; });
    await page.type('#signin-password', 'пароль-надёжный');
    await page.click('#login');
    await page.waitForSelector('#lobby[data-ready]', { timeout: 20000 });

    // A rated game with a second account, resigned by the first.
    const other = await newPage();
    const otherName = `Соперник-${process.pid % 100000}`;
    await other.waitForSelector('#register');
    await other.type('#signin-name', otherName);
    await other.type('#signin-password', 'другой-пароль');
    await other.click('#register');
    await other.waitForSelector('#lobby[data-ready]', { timeout: 20000 });
    await setField(page, '#seek-rated', true);
    await postSeek(page, { size: 10, color: 'red' });
    await acceptSeekOf(other, name);
    await gameShown(page);
    await gameShown(other);
    assert.equal(await playAt(page, 3, 3), true);
    await page.click('#resign');
    for (const p of [page, other]) {
      await p.waitForSelector('#game[data-state="over"]', { timeout: 20000 });
      assert.match(await p.$eval('#game-message', (e) => e.textContent), /^Игра окончена: выиграли Зелёные \(соперник сдался\)\. Рейтинг: \d+ \([+-]?\d+\)$/);
    }
    await page.click('#nav-leaders');
    await page.waitForSelector('#leaders[data-ready]', { timeout: 20000 });
    const leaders = await page.$$eval('#leader-rows tr td:nth-child(2)', (cells) => cells.map((c) => c.textContent));
    assert.ok(leaders.indexOf(otherName) >= 0 && leaders.indexOf(otherName) < leaders.indexOf(name), `the winner above the loser: ${leaders}`);
    await closePages(page, other);
  });

  test('a screenshot of the field has the window\'s colours at its crossings', async () => {
    const { red, green } = await twoGuestsInAGame();
    for (const [i, [c, r]] of kDiamondOpening.entries()) {
      const page = i % 2 === 0 ? red : green;
      await until(async () => (await gameData(page)).toMove === (i % 2 === 0 ? 'red' : 'green'), 20000, 'the turn');
      assert.equal(await playAt(page, c, r), true);
    }
    await waitSeq(green, (await gameData(red)).seq);
    const step = Number(await green.$eval('#field', (e) => e.dataset.step));
    const png = readPng(await (await green.$('#field')).screenshot({ type: 'png' }));
    const at = (n) => n * step + 3;
    const colour = (x, y) => png.pixel(x, y).join(',');
    const half = Math.floor(step / 2);
    const cases = [
      ['a Red dot', at(5), at(4), '255,0,0'],
      ['a Red dot of the ring', at(6), at(5), '255,0,0'],
      ['a Green dot', at(1), at(1), '0,128,0'],
      ['the captured Green dot\'s centre', at(5), at(5), '0,0,0'],
      ['the captured Green dot\'s centre', at(5) - 1, at(5) - 1, '0,0,0'],
      ['the captured Green dot beside its centre', at(5) + 2, at(5), '0,128,0'],
      ['the ring between 5,4 and 6,5', at(5) + half, at(4) + half, '255,0,0'],
      ['the ring between 4,5 and 5,6', at(4) + half, at(5) + half, '255,0,0'],
      ['a free crossing', at(9), at(2), '128,128,128'],
      ['between the grid lines', at(9) + half, at(2) + half, '255,255,255'],
      ['the frame', 1, 1, '0,128,0'],
    ];
    for (const [what, x, y, want] of cases) assert.equal(colour(x, y), want, `${what} at pixel ${x},${y} (step ${step})`);

    // Refused dots say why and change nothing.
    const seq = (await gameData(green)).seq;
    assert.equal(await playAt(red, 9, 9), 'Сейчас не ваш ход');
    assert.equal(await playAt(green, 5, 4), 'Эта точка занята');
    assert.match(await playAt(green, 5, 5), /^(Эта точка занята|Эта точка внутри окружения)$/);
    assert.equal((await gameData(green)).seq, seq);
    assert.equal(await scoreShown(green), '0:1');

    // «Меньше» and «Больше» step the grid by one pixel, as in the window.
    await green.click('#zoom-out');
    const smaller = await green.$eval('#field', (e) => [Number(e.dataset.step), e.getBoundingClientRect().width]);
    assert.deepEqual(smaller, [step - 1, 10 * (step - 1) + (step - 1) + 6]);
    await green.click('#zoom-in');
    await green.click('#zoom-in');
    assert.equal(Number(await green.$eval('#field', (e) => e.dataset.step)), Math.min(35, step + 1));

    // Green resigns (the page asks first; the test's pages say yes).
    await green.click('#resign');
    await red.waitForSelector('#game[data-state="over"]', { timeout: 20000 });
    assert.equal(await red.$eval('#game-message', (e) => e.textContent), 'Игра окончена: выиграли Красные (соперник сдался)');
    await closePages(red, green);
  });

  test('a whole 63 x 63 field with 2,000 dots and 100 rings redraws within a frame', async (t) => {
    const page = await newPage();
    await page.waitForSelector('#guest');
    const figures = await page.evaluate(async () => {
      const { GameRecord } = await import('/game_record.js');
      const { drawField, canvasSize } = await import('/field_draw.js');
      const record = new GameRecord(1);
      let seq = 1;
      record.apply({ event: 'start', seq, red: 'a', green: 'b', size: 63, base_ms: 60000, increment_ms: 0, clocks: { red: 1, green: 1 }, to_move: 'red' });
      const taken = new Set();
      const put = (side, col, row, captures = []) => {
        taken.add(`${col},${row}`);
        record.apply({ event: 'dot', seq: ++seq, side, col, row, captures, captured_red: 0, captured_green: 0, to_move: side === 'red' ? 'green' : 'red' });
      };
      // 100 diamonds of Red around a Green dot, 10 by 10, 6 crossings apart.
      for (let i = 0; i < 10; ++i) {
        for (let j = 0; j < 10; ++j) {
          const c = 3 + 6 * i;
          const r = 3 + 6 * j;
          put('green', c, r);
          put('red', c, r - 1);
          put('red', c + 1, r);
          put('red', c, r + 1);
          put('red', c - 1, r, [[[c - 1, r], [c, r - 1], [c + 1, r], [c, r + 1]]]);
        }
      }
      // The rest, 1,500 dots of both sides on crossings left free.
      for (let c = 1, n = 0; c <= 63 && record.dots.length < 2000; ++c) {
        for (let r = 1; r <= 63 && record.dots.length < 2000; ++r) {
          if (!taken.has(`${c},${r}`) && (c + r) % 2 === 0) put(n++ % 2 ? 'green' : 'red', c, r);
        }
      }
      // At the window's step 20, on a screen of 1 and of 2 device pixels a pixel.
      const step = 20;
      const runs = [];
      for (const ratio of [1, 2]) {
        const { width, height } = canvasSize(63, step);
        const canvas = document.createElement('canvas');
        canvas.width = width * ratio;
        canvas.height = height * ratio;
        document.body.appendChild(canvas);
        const ctx = canvas.getContext('2d');
        const times = [];
        for (let i = 0; i < 30; ++i) {
          const t0 = performance.now();
          drawField(ctx, record, step, ratio);
          ctx.getImageData(0, 0, 1, 1);  // the pixels painted, not only the calls made
          times.push(performance.now() - t0);
        }
        times.sort((a, b) => a - b);
        runs.push({ ratio, width: canvas.width, height: canvas.height, median: times[15], worst: times[29], best: times[0] });
      }
      return { dots: record.dots.length, rings: record.rings.length, runs };
    });
    assert.equal(figures.dots, 2000);
    assert.equal(figures.rings, 100);
    await closePages(page);
    for (const r of figures.runs) {
      t.diagnostic(`redraw of 63 x 63 at step 20, ${r.width} x ${r.height} device pixels (${r.ratio} a pixel), ${figures.dots} dots, ${figures.rings} rings: median ${r.median.toFixed(2)} ms, best ${r.best.toFixed(2)} ms, worst ${r.worst.toFixed(2)} ms of 30 (limit 16 ms)`);
    }
  });
});
