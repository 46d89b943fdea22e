// The frame of the single-run bench pages: one log that re-renders whole, lines in the classes
// ok, bad and warn, section rules, and the closing "ГОТОВО".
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
  lines.push({ message: String(message), kind });
  render();
}

/** "── name ─────…" filled to `width` columns. */
export const section = (name, width = 46) => log(`── ${name} ${'─'.repeat(Math.max(1, width - name.length - 4))}`);

export function fail(error) {
  log(`ОШИБКА: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`, 'bad');
}

export const done = () => log('ГОТОВО', 'ok');
