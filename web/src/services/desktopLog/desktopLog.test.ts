// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

async function bridge() {
  vi.resetModules();
  const invoke = vi.fn(async () => undefined);
  window.__QUORIN_INTERNALS__ = { invoke, listen: vi.fn(), emit: vi.fn() };
  const module = await import('./desktopLog');
  module.поставитьМостЖурнала();
  const messages = () => invoke.mock.calls.map((call) => (call as unknown[])[1] as { level: number; message: string; location: string });
  return { ...module, messages };
}

const { error: consoleError, warn: consoleWarn } = console;

afterEach(() => {
  vi.useRealTimers();
  delete window.__QUORIN_INTERNALS__;
  Object.assign(console, { error: consoleError, warn: consoleWarn });
});

describe('desktop log bridge', () => {
  it('writes 20 of 50 errors in a burst and reports the 30 dropped with the next line', async () => {
    vi.useFakeTimers();
    const { messages } = await bridge();
    const original = console.error;
    for (let i = 0; i < 50; i += 1) console.error(`[тест] сбой ${'abcdefghijklmnopqrstuvwxyz'[i % 26]}${'!'.repeat(i)}`);
    expect(messages()).toHaveLength(20);
    vi.advanceTimersByTime(10_000);
    console.error('[тест] новая строка');
    expect(messages()).toHaveLength(21);
    expect(messages()[20].message).toBe('[тест] новая строка · до этого не записано строк: 30');
    expect(messages()[20].location).toMatch(/^тест·[0-9a-f]{4}$/);
    console.error = original;
  });

  it('messages that differ only in a number are one fingerprint', async () => {
    const { messages } = await bridge();
    console.warn('[хранилище] попытка 1');
    console.warn('[хранилище] попытка 2');
    expect(messages()).toHaveLength(1);
    expect(messages()[0]).toMatchObject({ level: 4, location: expect.stringMatching(/^хранилище·/) });
  });

  it('skips ResizeObserver loops and aborted rejections', async () => {
    const { messages } = await bridge();
    window.dispatchEvent(new ErrorEvent('error', { message: 'ResizeObserver loop limit exceeded' }));
    const aborted = new Error('x');
    aborted.name = 'AbortError';
    const rejection = new Event('unhandledrejection') as Event & { reason?: unknown };
    rejection.reason = aborted;
    window.dispatchEvent(rejection);
    expect(messages()).toHaveLength(0);
  });

  it('never writes a ResizeObserver loop, whatever its road', async () => {
    const { messages } = await bridge();
    const loop = new Error('ResizeObserver loop completed with undelivered notifications.');
    console.error('ResizeObserver loop limit exceeded');
    console.error(loop);
    console.warn('[вид]', loop);
    window.dispatchEvent(new ErrorEvent('error', { message: 'Uncaught', error: loop }));
    const rejection = new Event('unhandledrejection') as Event & { reason?: unknown };
    rejection.reason = loop;
    window.dispatchEvent(rejection);
    console.error('[вид] настоящий сбой');
    expect(messages().map((line) => line.message)).toEqual(['[вид] настоящий сбой']);
  });

  it.each([
    ['token 0123456789abcdef0123456789abcdef01234567 leaked', 'token … leaked'],
    ['see https://quoval.ru/invite/x?code=secret#frag now', 'see https://quoval.ru/invite/x?… now'],
    ['mail alice@example.test', 'mail …@…'],
    ['from 192.168.10.20', 'from 192.168.…'],
    ['line1\nline2\u0007', 'line1 ⏎ line2'],
  ])('scrubs %j', async (raw, clean) => {
    const { scrub } = await import('./desktopLog');
    expect(scrub(raw)).toBe(clean);
  });
});
