// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

let container: EventTarget & { getRegistration: () => Promise<unknown>; controller: unknown };
let waiting: { postMessage: ReturnType<typeof vi.fn> } | null;
let reload: ReturnType<typeof vi.fn>;
let updates: number;
const onUpdate = () => (updates += 1);

async function freshModule() {
  vi.resetModules();
  return import('./workerRegistration');
}

beforeEach(() => {
  waiting = { postMessage: vi.fn() };
  container = Object.assign(new EventTarget(), { getRegistration: async () => ({ waiting }), controller: {} });
  Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: container });
  reload = vi.fn();
  vi.stubGlobal('location', { ...location, reload });
  updates = 0;
  window.addEventListener('quoval:sw-update', onUpdate);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  window.removeEventListener('quoval:sw-update', onUpdate);
  Reflect.deleteProperty(navigator, 'serviceWorker');
});

describe('applying a worker update', () => {
  it('asks the waiting worker to take over, or reloads when none waits', async () => {
    const { applyWorkerUpdate } = await freshModule();
    expect(await applyWorkerUpdate()).toBe(true);
    expect(waiting?.postMessage).toHaveBeenCalledWith({ type: 'SKIP_WAITING' });
    expect(reload).not.toHaveBeenCalled();
    waiting = null;
    expect(await applyWorkerUpdate()).toBe(true);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('a conditional request is ignored when its check fails or while an unconditional one is pending', async () => {
    const { applyWorkerUpdate } = await freshModule();
    expect(await applyWorkerUpdate(() => false)).toBe(false);
    expect(waiting?.postMessage).not.toHaveBeenCalled();
    await applyWorkerUpdate();
    expect(await applyWorkerUpdate(() => true)).toBe(false);
    expect(waiting?.postMessage).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'the check still holds: one reload', holds: true, reloads: 1, announced: 0 },
    { name: 'the check fails now: the update waits and is announced again', holds: false, reloads: 0, announced: 1 },
  ])('on the controller change after a conditional request, $name', async ({ holds, reloads, announced }) => {
    const { applyWorkerUpdate } = await freshModule();
    let wanted = true;
    await applyWorkerUpdate(() => wanted);
    wanted = holds;
    container.dispatchEvent(new Event('controllerchange'));
    container.dispatchEvent(new Event('controllerchange'));
    expect(reload).toHaveBeenCalledTimes(reloads);
    expect(updates).toBe(announced);
  });
});

describe('registering the worker', () => {
  it('registers once after the load event, checks for updates on focus and every hour, and announces a waiting worker', async () => {
    vi.useFakeTimers();
    const registration = Object.assign(new EventTarget(), { waiting: {}, update: vi.fn(async () => undefined) });
    const register = vi.fn(async () => registration);
    Object.assign(container, { register });
    const { registerServiceWorker } = await freshModule();
    registerServiceWorker();
    registerServiceWorker();
    await vi.advanceTimersByTimeAsync(0);
    expect(register).toHaveBeenCalledTimes(1);
    expect(register).toHaveBeenCalledWith('/sw.js', { updateViaCache: 'none' });
    expect(updates).toBe(1);
    window.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(registration.update).toHaveBeenCalledTimes(2);
  });
});
