// The page's places, kept in the address's fragment so that a reload or a
// shared link opens the same one: #lobby, #game/12, #history/NAME, #leaders.
// No DOM here.

export function parseRoute(hash) {
  const [place, ...rest] = String(hash).replace(/^#/, '').split('/');
  const arg = rest.join('/');
  if (place === 'game' && /^[0-9]{1,15}$/.test(arg)) return { screen: 'game', game: Number(arg) };
  if (place === 'history') {
    let name = '';
    try {
      name = decodeURIComponent(arg);
    } catch {
      name = arg;
    }
    return { screen: 'history', name };
  }
  if (place === 'leaders') return { screen: 'leaders' };
  return { screen: 'lobby' };
}

export function routeHash(route) {
  if (route.screen === 'game') return `#game/${route.game}`;
  if (route.screen === 'history') return `#history/${encodeURIComponent(route.name)}`;
  if (route.screen === 'leaders') return '#leaders';
  return '#lobby';
}
