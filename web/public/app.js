// The page's start and its one controller: the connection, who is signed
// in, the lobby's lists and the screen shown. On every new socket it signs
// in again with the token kept in this tab's sessionStorage and brings the
// screen back (catch_up.js); the server's events go to the lobby or to the
// game shown.

import * as T from './texts.js';
import { byId, el, fill } from './dom.js';
import { Connection } from './connection.js';
import { kDisconnected } from './client.js';
import { catchUpRequests } from './catch_up.js';
import { isGameSummary, isSeek } from './event_check.js';
import { GameRecord } from './game_record.js';
import { parseRoute, routeHash } from './route.js';
import { signInScreen } from './screen_signin.js';
import { LobbyScreen } from './screen_lobby.js';
import { GameScreen } from './screen_game.js';
import { historyScreen, leadersScreen } from './screen_lists.js';

const kTokenKey = 'krannovelt.token';

const lobbyEvents = new Set(['seek_added', 'seek_removed', 'game_added', 'game_removed']);

class Page {
  constructor() {
    this.name = null;
    this.token = sessionStorage.getItem(kTokenKey);
    this.lobby = { seeks: new Map(), games: new Map() };
    this.lobbyScreen = null;
    this.gameScreen = null;
    this.connection = new Connection(this.socketUrl(), {
      onOpen: () => this.opened(),
      onEvent: (event) => this.event(event),
      onLost: () => this.lost(),
    });
  }

  socketUrl() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    return `${scheme}//${location.host}/ws`;
  }

  start() {
    this.showLinkState(T.kConnecting, 'connecting');
    window.addEventListener('hashchange', () => this.enter());
    this.connection.start();
  }

  request(type, fields) {
    return this.connection.request(type, fields);
  }

  // state: "connecting", "open" or "lost" (also on the body, for the tests).
  showLinkState(text, state) {
    const line = byId('link-state');
    line.textContent = text;
    line.classList.toggle('lost', state === 'lost');
    document.body.dataset.link = state;
  }

  lost() {
    this.showLinkState(T.kConnectionLost, 'lost');
  }

  // A new socket: sign in again with the kept token, then bring back the
  // lobby or the game this tab was on, asking only for what it missed.
  async opened() {
    this.showLinkState(T.kConnected, 'open');
    if (!this.token) {
      this.name = null;
      this.enter();
      return;
    }
    const route = parseRoute(location.hash);
    const games = this.gameScreen && route.screen === 'game' ? [this.gameScreen.record] : [];
    const steps = catchUpRequests({ token: this.token, inLobby: false, games });
    try {
      const ok = await this.request(steps[0].type, steps[0].fields);
      this.name = ok.name;
    } catch (error) {
      if (error.code === kDisconnected) return;
      if (error.code === 'bad_token') this.forget();
      else this.name = null;  // the token is tried again on the next socket
      this.enter();
      return;
    }
    if (games.length) {
      this.showHeader();
      await this.watch(this.gameScreen, steps[1].fields.since);
    } else {
      this.enter();
    }
  }

  forget() {
    this.name = null;
    this.token = null;
    sessionStorage.removeItem(kTokenKey);
  }

  async signIn(kind, fields) {
    const ok = await this.request(kind, fields);
    this.name = ok.name;
    this.token = ok.token;
    sessionStorage.setItem(kTokenKey, ok.token);
    this.enter();
  }

  async signOut() {
    try {
      await this.request('logout', {});
    } catch {
      // the token is forgotten here all the same
    }
    this.forget();
    this.enter();
  }

  showHeader() {
    const nav = byId('nav');
    const who = byId('who');
    if (!this.name) {
      fill(nav);
      fill(who);
      return;
    }
    fill(
      nav,
      el('a', { href: '#lobby', id: 'nav-lobby' }, T.kLobby),
      el('a', { href: routeHash({ screen: 'history', name: this.name }), id: 'nav-history' }, T.kHistory),
      el('a', { href: '#leaders', id: 'nav-leaders' }, T.kLeaders),
      el('button', { type: 'button', id: 'sign-out', onclick: () => this.signOut() }, T.kDisconnect),
    );
    fill(who, T.kSignedInAs, el('b', { id: 'my-name' }, this.name));
  }

  // Shows the screen the address names.
  enter() {
    this.showHeader();
    const screen = byId('screen');
    if (!this.connection.isOpen()) return;
    const route = parseRoute(location.hash);
    const staying = this.name && route.screen === 'game' && route.game === this.gameScreen?.record.id;
    if (this.gameScreen && !staying) {
      if (this.name) this.request('unwatch', { game: this.gameScreen.record.id }).catch(() => {});
      this.gameScreen.close();
      this.gameScreen = null;
    }
    this.lobbyScreen = null;
    if (!this.name) {
      fill(screen, signInScreen((kind, fields) => this.signIn(kind, fields)));
      performance.mark('signin-shown');
      return;
    }
    if (route.screen === 'game') this.enterGame(route.game, screen);
    else if (route.screen === 'history') fill(screen, historyScreen(route.name || this.name, (t, f) => this.request(t, f), (name) => this.go({ screen: 'history', name })));
    else if (route.screen === 'leaders') fill(screen, leadersScreen((t, f) => this.request(t, f)));
    else this.enterLobby(screen);
  }

  go(route) {
    location.hash = routeHash(route);
  }

  async enterLobby(screen) {
    const lobbyScreen = new LobbyScreen({
      post: (fields) => this.request('seek', fields),
      accept: (id) => this.acceptSeek(id),
      cancel: (id) => this.request('cancel_seek', { seek: id }).catch((e) => lobbyScreen.say(T.refusalText(e), true)),
      open: (id) => this.go({ screen: 'game', game: id }),
    });
    this.lobbyScreen = lobbyScreen;
    fill(screen, lobbyScreen.element);
    try {
      const [lobby, mine] = await Promise.all([this.request('lobby', {}), this.request('my_games', {})]);
      const list = (v) => (Array.isArray(v) ? v : []);
      this.lobby.seeks = new Map(list(lobby.seeks).filter(isSeek).map((s) => [s.seek, s]));
      this.lobby.games = new Map([...list(lobby.games), ...list(mine.games)].filter(isGameSummary).map((g) => [g.game, g]));
    } catch {
      return;  // a lost connection brings the lobby back when it returns
    }
    if (this.lobbyScreen !== lobbyScreen) return;
    lobbyScreen.update(this.lobby, this.name);
    performance.mark('lobby-shown');
  }

  acceptSeek(id) {
    this.request('accept_seek', { seek: id }).then(
      (ok) => this.go({ screen: 'game', game: ok.game }),
      (error) => this.lobbyScreen?.say(T.refusalText(error), true),
    );
  }

  enterGame(id, screen) {
    if (!this.gameScreen) {
      this.gameScreen = new GameScreen(new GameRecord(id), this.name, (t, f) => this.request(t, f), () => this.go({ screen: 'lobby' }));
    }
    fill(screen, this.gameScreen.element);
    this.watch(this.gameScreen, this.gameScreen.record.lastSeq);
  }

  async watch(gameScreen, since) {
    try {
      const ok = await this.request('watch', { game: gameScreen.record.id, since });
      if (isGameSummary(ok.game)) gameScreen.watched(ok.game);
    } catch (error) {
      if (error.code !== kDisconnected) gameScreen.say(T.refusalText(error), true);
    }
  }

  event(event) {
    if (lobbyEvents.has(event.event)) {
      this.lobbyEvent(event);
      return;
    }
    if (typeof event.seq === 'number' && this.gameScreen && event.game === this.gameScreen.record.id) {
      this.gameScreen.take(event);
    }
  }

  lobbyEvent(event) {
    if (event.event === 'seek_added' && isSeek(event.seek)) this.lobby.seeks.set(event.seek.seek, event.seek);
    else if (event.event === 'seek_removed') this.lobby.seeks.delete(event.seek);
    else if (event.event === 'game_added' && isGameSummary(event.game)) this.lobby.games.set(event.game.game, event.game);
    else if (event.event === 'game_removed') this.lobby.games.delete(event.game);
    else return;
    if (this.lobbyScreen) this.lobbyScreen.update(this.lobby, this.name);
    // A seek of mine was taken up (or a bot answered it): off to the game.
    const game = event.event === 'game_added' ? event.game : null;
    if (game && game.state !== 'over' && (game.red === this.name || game.green === this.name) && this.lobbyScreen) {
      this.go({ screen: 'game', game: game.game });
    }
  }
}

new Page().start();
