// The page's own logic stays apart from the page: these modules import only
// each other and touch no document, window or storage, so Node runs them as
// the browser does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const pure = ['geometry.js', 'clock.js', 'game_record.js', 'event_check.js', 'client.js', 'catch_up.js', 'route.js', 'texts.js'];
const publicDir = new URL('../../public/', import.meta.url);

test('the logic modules import only logic modules and use no DOM', () => {
  for (const file of pure) {
    const source = readFileSync(new URL(file, publicDir), 'utf8');
    const code = source.replace(/^\s*\/\/.*$/gm, '');
    for (const [, target] of code.matchAll(/from\s+'\.\/([^']+)'/g)) {
      assert.ok(pure.includes(target), `${file} imports ${target}`);
    }
    for (const word of ['document', 'window', 'sessionStorage', 'localStorage', 'WebSocket', 'innerHTML']) {
      assert.ok(!new RegExp(`\\b${word}\\b`).test(code), `${file} uses ${word}`);
    }
  }
});

test('no module of the page writes markup', () => {
  for (const file of [...pure, 'app.js', 'dom.js', 'field_view.js', 'field_draw.js', 'connection.js',
    'screen_signin.js', 'screen_lobby.js', 'screen_game.js', 'screen_lists.js']) {
    const code = readFileSync(new URL(file, publicDir), 'utf8');
    assert.ok(!/innerHTML|outerHTML|insertAdjacentHTML|document\.write|\beval\(|new Function/.test(code), file);
  }
});
