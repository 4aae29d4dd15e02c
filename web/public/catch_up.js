// Coming back after a lost connection. The page signs the new socket in
// with the token it kept, opens the lobby again if it was there, and asks
// for each game it follows only the events after the last one it has; the
// record ignores what it already has and refuses a gap, after which the
// game is asked for again from its last event. A dot whose answer was lost
// is sent again only when the game has not moved since: the server answers
// a repeated dot with its first number, so a dot is never played twice.
// No DOM here.

import { kGap } from './game_record.js';

// The requests that bring a new socket back to where the page was, in the
// order they are sent: [{type, fields}].
export function catchUpRequests({ token, inLobby, games }) {
  const requests = [];
  if (token) requests.push({ type: 'resume', fields: { token } });
  if (inLobby) requests.push({ type: 'lobby', fields: {} });
  for (const record of games) {
    requests.push({ type: 'watch', fields: { game: record.id, since: record.lastSeq } });
  }
  return requests;
}

// Applies an event to its record; returns the watch request that fills a
// gap the event revealed ({type, fields}), or null.
export function takeEvent(record, event, now) {
  if (record.apply(event, now) !== kGap) return null;
  return { type: 'watch', fields: { game: record.id, since: record.lastSeq } };
}

export const kPlayDone = 'done';
export const kPlayResend = 'resend';
export const kPlayDropped = 'dropped';

// What becomes of a dot sent as {col, row, after} whose answer never came,
// once the record has caught up: done when the event after `after` is this
// very dot by this side, resent when nothing has happened since `after`,
// dropped when the game went on without it.
export function pendingPlayAfterCatchUp(record, pending, side) {
  const next = record.dots.find((dot) => dot.seq === pending.after + 1);
  if (next && next.side === side && next.col === pending.col && next.row === pending.row) return kPlayDone;
  if (record.lastSeq === pending.after && record.state === 'live') return kPlayResend;
  return kPlayDropped;
}
