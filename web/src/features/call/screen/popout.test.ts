// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPopout, NO_PICTURE, POPUP_BLOCKED, type Popout } from './popout';
import { readViewerWindowState } from './viewerWindowState';

const invoke = vi.fn<(command: string, args?: unknown) => Promise<unknown>>(async () => null);
vi.mock('../../../services/bridge/nativeBridge', () => ({ invoke: (command: string, args?: unknown) => invoke(command, args) }));

const STATE = { generation: '12', supported: true, customChrome: true, maximized: false, fullscreen: false };

function fakeChild() {
  const doc = document.implementation.createHTMLDocument('viewer');
  const target = new EventTarget();
  return Object.assign(target, {
    document: doc,
    closed: false,
    focus: vi.fn(),
    close: vi.fn(),
    resizeTo: vi.fn(),
    requestAnimationFrame: (run: () => void) => setTimeout(run, 0),
  });
}

let home: HTMLElement;
let host: HTMLElement;
let changed: ReturnType<typeof vi.fn<(kind: string | null, message?: string) => void>>;
let chrome: ReturnType<typeof vi.fn<(state: unknown) => void>>;
let popout: Popout;

beforeEach(() => {
  home = document.createElement('div');
  home.innerHTML = '<button class="ss-popout-open">open</button>';
  host = document.createElement('div');
  host.className = 'screen-stream-host';
  home.append(host);
  document.body.append(home);
  changed = vi.fn();
  chrome = vi.fn();
  popout = createPopout({ changed, chromeChanged: chrome });
  popout.place(host, home);
});

afterEach(() => {
  popout.dispose();
  home.remove();
  vi.restoreAllMocks();
  invoke.mockClear();
});

describe('the shell window state', () => {
  it.each([
    ['a valid state', STATE, true],
    ['generation "007"', { ...STATE, generation: '007' }, false],
    ['a missing boolean', { generation: '12', supported: true, customChrome: true, maximized: false }, false],
    ['a numeric generation', { ...STATE, generation: 12 }, false],
  ])('%s', (_name, value, valid) => {
    expect(readViewerWindowState(value) !== null).toBe(valid);
  });

  it('takes state events only of the current generation, and only valid ones', async () => {
    const child = fakeChild();
    child.document.body.innerHTML = '<button data-window-action="minimize"></button><button data-window-action="maximize"></button><button data-window-action="close"></button>';
    vi.spyOn(window, 'open').mockReturnValue(child as never);
    await popout.open(true);
    invoke.mockResolvedValue(STATE);
    await popout.enableNativeChrome();
    expect(invoke).toHaveBeenCalledWith('control_screen_viewer', { action: 'ready', generation: '12' });
    chrome.mockClear();
    const send = (detail: unknown) => window.dispatchEvent(new CustomEvent('quorin-screen-viewer-state', { detail }));
    send({ ...STATE, generation: '007' });
    send({ ...STATE, generation: '13' });
    send({ ...STATE, maximized: 'yes' });
    expect(chrome).not.toHaveBeenCalled();
    send({ ...STATE, maximized: true });
    expect(chrome).toHaveBeenCalledWith({ ...STATE, maximized: true });
  });
});

describe('opening and closing', () => {
  it('moves the host into the shell window, and back with focus when the shell closes it', async () => {
    const child = fakeChild();
    vi.spyOn(window, 'open').mockReturnValue(child as never);
    await popout.open(true);
    expect(child.document.body.contains(host)).toBe(true);
    expect(child.document.body.classList.contains('screen-popout-document')).toBe(true);
    expect(changed).toHaveBeenLastCalledWith('desktop');
    window.dispatchEvent(new Event('quorin-screen-viewer-close'));
    expect(home.contains(host)).toBe(true);
    expect(invoke).toHaveBeenCalledWith('close_screen_viewer', {});
    expect(changed).toHaveBeenLastCalledWith(null);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(document.activeElement).toBe(home.querySelector('.ss-popout-open'));
  });

  it('a second open while the first prepares does nothing', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(fakeChild() as never);
    const first = popout.open(true);
    await popout.open(true);
    await first;
    expect(open).toHaveBeenCalledTimes(1);
  });

  it('a blocked window is told', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    await popout.open(true);
    expect(changed).toHaveBeenLastCalledWith(null, POPUP_BLOCKED);
  });

  it('in a browser without document picture-in-picture, before the video has a picture, asks to wait', async () => {
    host.append(document.createElement('video'));
    await popout.open(false);
    expect(changed).toHaveBeenLastCalledWith(null, NO_PICTURE);
  });
});
