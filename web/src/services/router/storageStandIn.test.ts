// @vitest-environment jsdom
// The first screen on "/" when the browser will not open local storage: the boot's repair puts an
// in-memory stand-in there, which cannot say whether this device has seen a session, so the
// application loads at once instead of the landing waiting on the service's answer.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

const SHIM = readFileSync(resolve(import.meta.dirname, '../../../public/storage-shim.js'), 'utf8');
const page = { pathname: '/', hash: '', search: '', protocol: 'https:', hostname: 'quoval.ru', standalone: false, nativeBridge: false };
const original = Object.getOwnPropertyDescriptor(window, 'localStorage') ?? Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'localStorage');
const stranger = () => Promise.resolve(new Response('', { status: 401 }));

async function bootWith(storage: 'intact' | 'refused') {
  if (storage === 'refused') {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get: () => {
        throw new DOMException('denied', 'SecurityError');
      },
    });
  }
  new Function(SHIM)();
  vi.resetModules();
  const { choosePublicMode, readHadSession } = await import('./publicPaths');
  const { landingProbe } = await import('./landingProbe');
  return { mode: choosePublicMode({ ...page, hadSession: readHadSession() }), landing: await landingProbe(stranger) };
}

afterEach(() => {
  for (const name of ['quovalStorageState', 'quovalLocalStorageState', 'подставитьХранилищеЕслиНет']) Reflect.deleteProperty(window, name);
  if (original) Object.defineProperty(window, 'localStorage', original);
  localStorage.clear();
});

describe('the first screen on "/" for a stranger', () => {
  it.each([
    ['a storage that works', 'intact', 'целое', 'landing', true],
    ['a storage the browser refuses', 'refused', 'до закрытия вкладки', null, false],
  ] as const)('with %s', async (_, storage, state, mode, landing) => {
    const seen = await bootWith(storage);
    expect((window as { quovalLocalStorageState?: string }).quovalLocalStorageState).toBe(state);
    expect(seen).toEqual({ mode, landing });
  });
});
