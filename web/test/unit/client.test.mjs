// The protocol's client side: ids, answers, refusals, events, and what a
// closed transport does to the requests still waiting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ProtocolClient, ServerError, kDisconnected } from '../../public/client.js';

function client() {
  const sent = [];
  const events = [];
  const c = new ProtocolClient((text) => sent.push(JSON.parse(text)), (e) => events.push(e));
  return { c, sent, events };
}

test('each request gets its own id and the answer with that id settles it', async () => {
  const { c, sent } = client();
  const first = c.request('guest');
  const second = c.request('play', { game: 3, col: 4, row: 5 });
  assert.deepEqual(sent, [{ id: 1, type: 'guest' }, { id: 2, type: 'play', game: 3, col: 4, row: 5 }]);
  c.receive(JSON.stringify({ id: 2, error: { code: 'occupied', text: 'Эта точка занята' } }));
  c.receive(JSON.stringify({ id: 1, ok: { name: 'Гость-1', token: 'ab' } }));
  assert.deepEqual(await first, { name: 'Гость-1', token: 'ab' });
  await assert.rejects(second, (e) => e instanceof ServerError && e.code === 'occupied' && e.text === 'Эта точка занята');
});

test('events go to the listener; junk and unknown answers are dropped', () => {
  const { c, events } = client();
  c.receive('{"event":"welcome","protocol":1}');
  c.receive('not json');
  c.receive('[1,2]');
  c.receive('null');
  c.receive('{"id":99,"ok":{}}');
  c.receive('{"event":"dot","game":1,"seq":2}');
  assert.deepEqual(events.map((e) => e.event), ['welcome', 'dot']);
});

test('a closed transport rejects every waiting request as disconnected', async () => {
  const { c } = client();
  const waiting = [c.request('lobby'), c.request('my_games')];
  c.closed();
  for (const p of waiting) await assert.rejects(p, (e) => e.code === kDisconnected);
  const late = c.request('lobby');
  c.receive('{"id":3,"ok":{"seeks":[]}}');
  assert.deepEqual(await late, { seeks: [] });
});

test('a transport that throws on send rejects the request at once', async () => {
  const c = new ProtocolClient(() => { throw new Error('closed'); }, () => {});
  await assert.rejects(c.request('guest'), (e) => e.code === kDisconnected);
  assert.equal(c.waiting.size, 0);
});
