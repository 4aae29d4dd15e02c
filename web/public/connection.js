// The page's WebSocket to its server, which comes back by itself: after a
// lost connection it tries again after a quarter of a second, then twice as
// long each time up to four seconds, and on each new socket calls `onOpen`
// with the fresh ProtocolClient so the page can catch up (catch_up.js).

import { ProtocolClient, ServerError, kDisconnected } from './client.js';

const kFirstRetryMs = 250;
const kLastRetryMs = 4000;

export class Connection {
  constructor(url, { onOpen, onEvent, onLost }) {
    this.url = url;
    this.onOpen = onOpen;
    this.onEvent = onEvent;
    this.onLost = onLost;
    this.client = null;
    this.retryMs = kFirstRetryMs;
    this.socket = null;
  }

  start() {
    const socket = new WebSocket(this.url);
    this.socket = socket;
    const client = new ProtocolClient(
      (text) => socket.send(text),
      (event) => this.onEvent(event),
    );
    socket.addEventListener('open', () => {
      this.client = client;
      this.retryMs = kFirstRetryMs;
      this.onOpen(client);
    });
    socket.addEventListener('message', (e) => {
      if (typeof e.data === 'string') client.receive(e.data);
    });
    socket.addEventListener('close', () => {
      if (this.client === client) this.client = null;
      client.closed();
      this.onLost();
      setTimeout(() => this.start(), this.retryMs);
      this.retryMs = Math.min(kLastRetryMs, this.retryMs * 2);
    });
  }

  isOpen() {
    return this.client !== null;
  }

  request(type, fields) {
    if (!this.client) return Promise.reject(new ServerError(kDisconnected, ''));
    return this.client.request(type, fields);
  }
}
