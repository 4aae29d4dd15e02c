// The client's side of the server's protocol (docs/PROTOCOL.md), over any
// transport that sends a text: each request gets the next id and a promise
// that its answer settles; an answer with `error` rejects it with a
// ServerError; every message without an id is an event for `onEvent`. When
// the transport goes away, every request still waiting is rejected as
// disconnected. No DOM here: the page gives it a WebSocket, the tests a
// function.

export class ServerError extends Error {
  constructor(code, text) {
    super(text);
    this.code = code;
    this.text = text;
  }
}

export const kDisconnected = 'disconnected';

export class ProtocolClient {
  constructor(send, onEvent) {
    this.send = send;
    this.onEvent = onEvent;
    this.nextId = 1;
    this.waiting = new Map();
  }

  // Sends one request; resolves with the answer's `ok`.
  request(type, fields = {}) {
    const id = this.nextId++;
    const message = { ...fields, id, type };
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      try {
        this.send(JSON.stringify(message));
      } catch (error) {
        this.waiting.delete(id);
        reject(new ServerError(kDisconnected, String(error)));
      }
    });
  }

  // One text from the server. A text that is not a JSON object is dropped.
  receive(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (message === null || typeof message !== 'object' || Array.isArray(message)) return;
    if (message.id !== undefined && !('event' in message)) {
      const entry = this.waiting.get(message.id);
      if (!entry) return;
      this.waiting.delete(message.id);
      if (message.error) {
        entry.reject(new ServerError(String(message.error.code ?? ''), String(message.error.text ?? '')));
      } else {
        entry.resolve(message.ok ?? {});
      }
      return;
    }
    if (typeof message.event === 'string') this.onEvent(message);
  }

  // The transport closed: nothing waiting will be answered.
  closed(text = '') {
    const entries = [...this.waiting.values()];
    this.waiting.clear();
    for (const entry of entries) entry.reject(new ServerError(kDisconnected, text));
  }
}
