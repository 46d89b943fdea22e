import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GatewayConnection } from '../gateway/connectGateway';
import * as store from '../store';
import { setGatewayConnection } from '../store/core/connection';
import { listenGuildSettings, useGuildSettingsOpen } from './guildSettingsOpen';
import { reportIdleness } from './idleReport';
import { сверитьПрисутствие } from './startDuties';

const sent: unknown[] = [];
beforeEach(() => {
  sent.length = 0;
  setGatewayConnection({ send: (frame: unknown) => sent.push(frame) > 0 } as unknown as GatewayConnection);
});
afterEach(() => {
  setGatewayConnection(null);
  vi.useRealTimers();
});

describe('frame duties', () => {
  it('idleness is reported after ten quiet minutes and its end at the next input', () => {
    vi.useFakeTimers();
    const stop = reportIdleness();
    vi.advanceTimersByTime(10 * 60_000 - 1);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([{ t: 'presence:idle', d: { idle: true } }]);
    window.dispatchEvent(new Event('keydown'));
    window.dispatchEvent(new Event('keydown'));
    expect(sent).toEqual([
      { t: 'presence:idle', d: { idle: true } },
      { t: 'presence:idle', d: { idle: false } },
    ]);
    stop();
  });

  it('the presence check names at most 100 people, the open server’s members first', () => {
    const presence = Object.fromEntries(Array.from({ length: 150 }, (_, index) => [`p${index}`, true]));
    const guild = { id: 'g1', members: [{ steamId64: 'p149' }, { steamId64: 'gone' }] };
    store.useApp.setState({ presence: { ...presence, gone: false }, view: 'guild', guild } as never);
    сверитьПрисутствие();
    const frame = sent[0] as { t: string; d: { ids: string[]; guildId: string } };
    expect(frame.t).toBe('presence:check');
    expect(frame.d.ids).toHaveLength(100);
    expect(frame.d.ids[0]).toBe('p149');
    expect(frame.d.ids).not.toContain('gone');
    expect(frame.d.guildId).toBe('g1');
  });

  it('server settings open from the page only on the soundboard and join requests', async () => {
    store.useApp.setState({ currentGuildId: 'g1' });
    const stop = listenGuildSettings();
    window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId: 'g1', section: 'roles' } }));
    await Promise.resolve();
    expect(useGuildSettingsOpen.getState().guildId).toBeNull();
    window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId: 'g1', section: 'requests' } }));
    await Promise.resolve();
    expect(useGuildSettingsOpen.getState()).toEqual({ guildId: 'g1', section: 'requests' });
    store.useApp.setState({ currentGuildId: 'g2' });
    expect(useGuildSettingsOpen.getState().guildId).toBeNull();
    stop();
  });
});
