// The frame of the single-run bench pages: one log that re-renders whole, lines in the classes
// ok, bad and warn, section rules, and the closing "ГОТОВО".
import { line, rule } from '/bench-text.js';

const out = document.getElementById('log');
const lines = [];

function render() {
  out.replaceChildren(
    ...lines.flatMap(({ message, kind }) => {
      const text = document.createTextNode(`${message}\n`);
      if (!kind) return [text];
      const span = document.createElement('span');
      span.className = kind;
      span.append(text);
      return [span];
    }),
  );
}

export function log(message, kind) {
  lines.push(line(message, kind));
  render();
}

/** Lines a report built elsewhere, in one render. */
export function logAll(report) {
  lines.push(...report);
  render();
}

export function clear() {
  lines.length = 0;
  render();
}

export const section = (name, width = 46) => log(rule(name, width));

/** "ОШИБКА: " and the error's message (its stack where a page asks), or the value thrown. */
export function fail(error, { stack = false } = {}) {
  const text = error instanceof Error ? ((stack && error.stack) || error.message) : String(error);
  log(`ОШИБКА: ${text}`, 'bad');
}

export const done = () => log('ГОТОВО', 'ok');

/** `?short`: the page's own waits cut down, for a quick pass that shows every line of the report. */
export const SHORT = new URLSearchParams(location.search).has('short');
