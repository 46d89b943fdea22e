// Forwards the page's own problems to the shell's log file, scrubbed of anything personal and
// under a strict budget, so that a page stuck in an error loop cannot flood the log.
import { invoke, shellInternals } from '../bridge/nativeBridge';

const WARN = 4;
const ERROR = 5;
const CAPACITY = 20;
const REFILL_MS = 10_000;
const REPEAT_MS = 30_000;
const MAX_FINGERPRINTS = 100;
const MESSAGE_LIMIT = 1000;

const runId = Math.floor(Math.random() * 0x10000).toString(16).padStart(4, '0');
let tokens = CAPACITY;
let refilledAt = Date.now();
let dropped = 0;
let writing = false;
let installed = false;
const written = new Map<string, number>();

export function scrub(text: string): string {
  return text
    .replace(/\r\n|\r|\n/g, ' ⏎ ')
    // eslint-disable-next-line no-control-regex -- control characters are what this drops
    .replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, '')
    .replace(/\b((?:https?|wss?|file|quorin):\/\/[^\s?#]*)[?#][^\s]*/gi, '$1?…')
    .replace(/[\w.+-]+@[\w-]+(?:\.[\w-]+)+/g, '…@…')
    .replace(/\b(\d{1,3})\.(\d{1,3})\.\d{1,3}\.\d{1,3}\b/g, '$1.$2.…')
    .replace(/[A-Za-z0-9_\-+=]{32,}/g, '…');
}

function formatValue(value: unknown, nested = false): string {
  if (typeof value === 'string') return value;
  if (value === null || value === undefined || typeof value !== 'object') {
    if (typeof value === 'function') return `[функция ${value.name || 'без имени'}]`;
    return String(value);
  }
  const error = value as { name?: unknown; message?: unknown; stack?: unknown; cause?: unknown };
  if (typeof error.name === 'string' && typeof error.message === 'string') {
    let text = `${error.name}: ${error.message}`;
    const cause = error.cause as { name?: unknown; message?: unknown } | undefined;
    if (cause && typeof cause === 'object' && typeof cause.message === 'string') {
      text += ` ← причина: ${typeof cause.name === 'string' ? cause.name : 'Error'}: ${cause.message}`;
    }
    if (typeof error.stack === 'string') {
      const head = `${error.name}: ${error.message}`;
      const lines = error.stack
        .split('\n')
        .map((line) => line.trim())
        .filter((line) => line !== '' && line !== head)
        .slice(0, 4);
      if (lines.length > 0) text += ` | ${lines.join(' | ')}`;
    }
    return text;
  }
  if (Array.isArray(value)) return nested ? '[…]' : `[массив: ${value.length}]`;
  const proto = Object.getPrototypeOf(value);
  if (proto !== Object.prototype && proto !== null) return `[${(proto?.constructor?.name as string | undefined) || 'объект'}]`;
  if (nested) return '{…}';
  const pairs = Object.entries(value as Record<string, unknown>)
    .slice(0, 8)
    .map(([key, item]) => {
      const shown = typeof item === 'string' ? item.slice(0, 80) : item && typeof item === 'object' ? formatValue(item, true) : formatValue(item);
      return `${key}: ${shown}`;
    });
  return `{${pairs.join(', ')}}`;
}

function write(level: number, source: string, produce: () => string): void {
  if (writing) return;
  writing = true;
  try {
    const now = Date.now();
    tokens = Math.min(CAPACITY, tokens + (now - refilledAt) / REFILL_MS);
    refilledAt = now;
    if (tokens < 1) {
      dropped += 1;
      return;
    }
    const message = scrub(produce()).slice(0, MESSAGE_LIMIT);
    const fingerprint = [level, source, message.replace(/\d+/g, '#')].join('|');
    const last = written.get(fingerprint);
    if (last !== undefined && now - last < REPEAT_MS) {
      dropped += 1;
      return;
    }
    written.delete(fingerprint);
    written.set(fingerprint, now);
    while (written.size > MAX_FINGERPRINTS) written.delete(written.keys().next().value as string);
    tokens -= 1;
    const tail = dropped > 0 ? ` · до этого не записано строк: ${dropped}` : '';
    dropped = 0;
    invoke('plugin:log|log', { level, message: message + tail, location: `${source}·${runId}` }).catch(() => undefined);
  } finally {
    writing = false;
  }
}

const TAG = /^\[([\p{L}\p{N} _-]{1,24})\]/u;
const IGNORED = 'ResizeObserver loop';

/** The engine's harmless layout notice, whether it comes as text or as an error. */
function ignored(value: unknown): boolean {
  const text = typeof value === 'string' ? value : (value as { message?: unknown } | null)?.message;
  return typeof text === 'string' && text.startsWith(IGNORED);
}

function consoleSource(args: unknown[]): string {
  const first = args[0];
  const match = typeof first === 'string' ? TAG.exec(first) : null;
  return match ? match[1] : 'консоль';
}

function onError(event: Event): void {
  const error = event as ErrorEvent;
  const message = typeof error.message === 'string' ? error.message : '';
  if (ignored(message) || ignored(error.error)) return;
  write(ERROR, 'страница', () => {
    const what = error.error !== undefined && error.error !== null ? formatValue(error.error) : message;
    const where = error.filename ? ` (${error.filename}:${error.lineno}:${error.colno})` : '';
    return `необработанная ошибка: ${what}${where}`;
  });
}

function onRejection(event: Event): void {
  const reason = (event as PromiseRejectionEvent).reason as { name?: unknown } | undefined;
  if ((reason && typeof reason === 'object' && reason.name === 'AbortError') || ignored(reason)) return;
  write(ERROR, 'страница', () => `необработанный отказ обещания: ${formatValue(reason)}`);
}

function replay(event: Event): void {
  if (event.type === 'unhandledrejection') onRejection(event);
  else onError(event);
}

export function поставитьМостЖурнала(early: Event[] = []): void {
  if (installed || !shellInternals()) return;
  installed = true;
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
  for (const event of early) replay(event);
  for (const [name, level] of [['error', ERROR], ['warn', WARN]] as const) {
    const original = console[name].bind(console);
    console[name] = (...args: unknown[]) => {
      original(...args);
      if (args.some(ignored)) return;
      write(level, consoleSource(args), () => args.map((arg) => formatValue(arg)).join(' '));
    };
  }
  try {
    performance.mark('quorin:мост-журнала');
  } catch {
    // Marks are only for profiling.
  }
}
