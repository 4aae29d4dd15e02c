// The page's places in the address's fragment, both ways.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseRoute, routeHash } from '../../public/route.js';

test('fragments name the places, anything else is the lobby', () => {
  const cases = [
    ['#game/12', { screen: 'game', game: 12 }],
    ['#history/%D0%90%D0%BD%D0%BD%D0%B0', { screen: 'history', name: 'Анна' }],
    ['#history/%E0%A4%A', { screen: 'history', name: '%E0%A4%A' }],
    ['#leaders', { screen: 'leaders' }],
    ['#lobby', { screen: 'lobby' }],
    ['', { screen: 'lobby' }],
    ['#game/12x', { screen: 'lobby' }],
    ['#game/', { screen: 'lobby' }],
  ];
  for (const [hash, route] of cases) assert.deepEqual(parseRoute(hash), route, hash);
});

test('every place comes back from its own fragment', () => {
  for (const route of [{ screen: 'game', game: 5 }, { screen: 'history', name: 'a/<b>?#' }, { screen: 'leaders' }, { screen: 'lobby' }]) {
    assert.deepEqual(parseRoute(routeHash(route)), route);
  }
});
