// One Chromium per worker for each set of switches its files ask for; each file gets a fresh context
// of it. The files of a worker share its modules' cache but not their state (see the configuration),
// so the browsers live in a global slot that this module fills before the worker's first file runs.
import { chromium, type Browser } from 'playwright-core';

const slot = Symbol.for('quorin.e2e.browsers');
const scope = globalThis as { [slot]?: Map<string, Promise<Browser>> };
const browsers = (scope[slot] ??= new Map<string, Promise<Browser>>());

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-quic',
  '--no-first-run',
  '--disable-component-update',
  '--disable-sync',
];

// A worker meets a few switch sets; the least recently used browser beyond these is closed.
const KEPT = 2;

/**
 * `extraArgs`: switches beyond the journeys' own, such as the fake microphone; `scrollbars`: the
 * engine's scrollbars take their room as on a desktop (headless hides them).
 */
export async function sharedBrowser(extraArgs: string[] = [], { scrollbars = false } = {}): Promise<Browser> {
  const args = [...CHROMIUM_ARGS, ...extraArgs];
  const key = JSON.stringify([...args].sort().concat(scrollbars ? ['scrollbars'] : []));
  const kept = browsers.get(key);
  browsers.delete(key);
  const browser = kept && (await kept.then((b) => b.isConnected(), () => false)) ? kept : launch(args, scrollbars);
  browsers.set(key, browser);
  for (const [old, idle] of [...browsers].slice(0, -KEPT)) {
    browsers.delete(old);
    void idle.then((b) => b.close(), () => undefined);
  }
  return browser;
}

function launch(args: string[], scrollbars: boolean): Promise<Browser> {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args, ...(scrollbars ? { ignoreDefaultArgs: ['--hide-scrollbars'] } : {}) });
}
