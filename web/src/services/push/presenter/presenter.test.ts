// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../bridge/fakeShellForTests';
import { bindStreamerMode, setStreamerMode } from '../../cache/streamerMode';
import { handleNotificationClick } from './clickRegistry';
import { clearAllNotifications, notify, pruneStaleNotifications, withdrawMessages } from './notify';
import { pluginIdOf } from './pluginId';

const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36';
const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 13_0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0 Safari/537.36';

let shell: FakeShell;
const toasts = () => shell.emitted.filter((entry) => entry.event === 'toast-show').map((entry) => entry.payload as { id: number; tag: string; title: string; body: string; session: string; url: string });
const lastToast = () => toasts().at(-1)!;

function useAgent(agent: string): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
}

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell();
  useAgent(LINUX);
  vi.spyOn(document, 'hasFocus').mockReturnValue(false);
  bindStreamerMode(null);
});

afterEach(() => {
  shell.remove();
  vi.restoreAllMocks();
  clearAllNotifications();
});

describe('showing', () => {
  it.each([
    { name: 'a message', tag: 'msg:c1', streamer: false, shown: ['Алиса', 'привет'] },
    { name: 'a message in streamer mode', tag: 'msg:c1', streamer: true, shown: ['QUORIN', 'Новое уведомление'] },
    { name: 'a call in streamer mode', tag: 'call:c1', streamer: true, shown: ['Алиса', 'привет'] },
  ])('$name shows $shown', ({ tag, streamer, shown }) => {
    bindStreamerMode('a1');
    setStreamerMode(streamer);
    notify('Алиса', 'привет', { tag, url: '/channels/@me/c1' });
    expect([lastToast().title, lastToast().body]).toEqual(shown);
    expect(lastToast().url).toBe('/channels/@me/c1');
  });

  it.each([
    { name: 'focused, not forced', focused: true, force: false, off: false, count: 0 },
    { name: 'focused and forced', focused: true, force: true, off: false, count: 1 },
    { name: 'out of sight', focused: false, force: false, off: false, count: 1 },
    { name: 'turned off on this device', focused: false, force: true, off: true, count: 0 },
  ])('$name: $count toasts', ({ focused, force, off, count }) => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
    if (off) localStorage.setItem('quoval_os_notify', '0');
    notify('Алиса', 'привет', { tag: 'msg:c1', force });
    expect(toasts()).toHaveLength(count);
  });

  it('goes to the plug-in where the shell has no toasts, naming a tagged one by its tag', async () => {
    useAgent(MAC);
    shell.reply('plugin:notification|is_permission_granted', { value: true });
    shell.reply('plugin:notification|notify', { value: null });
    notify('Алиса', 'привет', { tag: 'msg:c1' });
    await vi.waitFor(() => expect(shell.calls.map((call) => call.command)).toContain('plugin:notification|notify'));
    const shown = shell.calls.find((call) => call.command === 'plugin:notification|notify')!.args as { options: Record<string, unknown> };
    expect(shown.options).toEqual({ title: 'Алиса', body: 'привет', id: pluginIdOf('msg:c1') });
    expect(shell.calls.find((call) => call.command === 'plugin:notification|remove_active')!.args).toEqual({ notifications: [{ id: pluginIdOf('msg:c1') }] });
    expect(toasts()).toHaveLength(0);
  });
});

describe('clicks', () => {
  it('runs the action once, and a click from before the sign-out answers "прежний"', () => {
    const action = vi.fn();
    notify('Алиса', 'привет', { tag: 'msg:c1', onClick: action });
    const { id, session } = lastToast();
    expect(handleNotificationClick('msg:c1', id, session)).toBe('сделал');
    expect(handleNotificationClick('msg:c1', id, session)).toBe('нет');
    notify('Алиса', 'ещё', { tag: 'msg:c2', onClick: action });
    const second = lastToast();
    clearAllNotifications();
    expect(handleNotificationClick('msg:c2', second.id, second.session)).toBe('прежний');
    expect(action).toHaveBeenCalledTimes(1);
    expect(handleNotificationClick('msg:c2', second.id, 'another-page.0')).toBe('нет');
  });

  it('keeps the newer action of one tag and only the newest 64 tags', () => {
    const older = vi.fn();
    const newer = vi.fn();
    notify('А', '1', { tag: 't0', onClick: older });
    const first = lastToast();
    notify('А', '2', { tag: 't0', onClick: newer });
    expect(handleNotificationClick('t0', first.id, first.session)).toBe('нет');
    const kept = lastToast();
    for (let i = 1; i <= 64; i += 1) notify('А', String(i), { tag: `t${i}`, onClick: () => undefined });
    expect(handleNotificationClick('t0', kept.id, kept.session)).toBe('нет');
    expect(newer).not.toHaveBeenCalled();
    expect(handleNotificationClick('t64', lastToast().id, lastToast().session)).toBe('сделал');
  });
});

describe('plug-in ids', () => {
  it.each(['a', 'msg:1', 'call:c1', 'ж'.repeat(300), '\u0000'])('%s stays within 1..2^31-1', (tag) => {
    const id = pluginIdOf(tag);
    expect(Number.isInteger(id) && id >= 1 && id <= 2 ** 31 - 1).toBe(true);
  });

  it('follows FNV-1a over UTF-16 units', () => {
    // FNV-1a of "a" is 0xe40c292c; halved as an unsigned number.
    expect(pluginIdOf('a')).toBe(0xe40c292c >>> 1);
  });
});

describe('withdrawing', () => {
  it('withdraws the tags of listed messages, and pruning withdraws the ones that are gone', async () => {
    vi.useFakeTimers();
    try {
      notify('А', '1', { tag: 'msg:c1', messageId: 'm1' });
      notify('А', '2', { tag: 'msg:c2', messageId: 'm2' });
      notify('А', '3', { tag: 'msg:c3', messageId: 'm3' });
      withdrawMessages(['m1']);
      const removed = () => shell.emitted.filter((entry) => entry.event === 'toast-remove').map((entry) => entry.payload);
      expect(removed()).toEqual(['msg:c1']);
      const exists = vi.fn(async (ids: string[]) => ids.filter((id) => id === 'm3'));
      const run = pruneStaleNotifications(exists, 1000);
      await vi.advanceTimersByTimeAsync(1000);
      await run;
      expect(exists).toHaveBeenCalledWith(['m2', 'm3']);
      expect(removed()).toEqual(['msg:c1', 'msg:c2']);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the presenter session across reloads of the tab', () => {
  it('keeps its prefix and counter, so a toast from before a sign-out reload answers "прежний"', async () => {
    const first = await import('./presenterSession');
    first.bumpPresenterSession();
    const before = first.sessionText();
    vi.resetModules();
    const again = await import('./presenterSession');
    expect(again.sessionText()).toBe(before);
    again.bumpPresenterSession();
    const registry = await import('./clickRegistry');
    expect(registry.handleNotificationClick('msg:c1', 1, before)).toBe('прежний');
  });

  it('starts afresh from an unreadable record', async () => {
    sessionStorage.setItem('quoval_notify_session', JSON.stringify({ prefix: 'НЕ ТО', counter: -1 }));
    vi.resetModules();
    const fresh = await import('./presenterSession');
    expect(fresh.sessionText()).toMatch(/^[0-9a-z]{1,8}\.0$/);
  });
});
