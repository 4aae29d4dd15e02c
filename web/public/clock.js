// The two clocks as the page shows them. The server keeps the clocks; each
// game event brings both figures, and the side to move's clock is shown
// counting down from the moment that event arrived until the next one.
// No DOM here.

function pad2(n) {
  return n < 10 ? `0${n}` : `${n}`;
}

// "м:сс", or "ч:мм:сс" from an hour up; under ten seconds also the tenths
// ("0:07.3"). Time is cut down, never rounded up, so a clock never shows
// more than is left; a clock that ran out shows "0:00.0".
export function formatClock(ms) {
  const left = Math.max(0, Math.floor(ms));
  if (left < 10000) {
    const tenths = Math.floor(left / 100);
    return `0:${pad2(Math.floor(tenths / 10))}.${tenths % 10}`;
  }
  const seconds = Math.floor(left / 1000);
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = seconds % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${m}:${pad2(s)}`;
}

// Both clocks at `now`: the figures of the last event, the running side's
// less the time since that event arrived. `running` is the side whose clock
// runs ("red"/"green"), or null once the game is over.
export function clocksAt(clocks, running, arrivedAt, now) {
  const shown = { red: clocks.red, green: clocks.green };
  if (running === 'red' || running === 'green') {
    shown[running] = Math.max(0, clocks[running] - Math.max(0, now - arrivedAt));
  }
  return shown;
}

// A seek's or game's clock as one short text: "5+3" (minutes and seconds
// added per dot), minutes with a fraction where they are not whole.
export function clockControlText(baseMs, incrementMs) {
  const minutes = baseMs / 60000;
  const base = Number.isInteger(minutes) ? `${minutes}` : minutes.toFixed(1);
  const inc = incrementMs / 1000;
  return `${base}+${Number.isInteger(inc) ? inc : inc.toFixed(1)}`;
}
