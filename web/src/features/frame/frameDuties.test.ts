// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GatewayConnection } from '../../services/gateway/connectGateway';
import * as store from '../../store';
import { setGatewayConnection } from '../../store/core/connection';
import { initialAppState } from '../../store/core/useApp';
import { listenGuildSettings, useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import { reportIdleness } from './idleReport';
import { afkRuleOf, followAfkRule } from './afkRule';
import { installGameReport } from './gameReport';
import { parseDetected, setGameActivity, useGameActivity } from '../../services/desktop/gameActivity';
import { useDetectedGames } from '../../services/desktop/gameDetection';
import { installTabBadge, markPicture } from '../../window/tabBadgeInstall';
import { useVoice } from '../../store/voice';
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
  it('idleness is reported after five quiet minutes and its end at the next input', () => {
    vi.useFakeTimers();
    const stop = reportIdleness();
    vi.advanceTimersByTime(5 * 60_000 - 1);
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

  it('the games the shell reports go to the service, three at most, and again when the gateway returns', () => {
    const settings = useGameActivity.getState();
    expect(parseDetected('Dota 2', settings)).toEqual([{ exe: 'dota2.exe', name: 'Dota 2', appId: '570' }]);
    expect(parseDetected([{ exe: ' CS2.exe ', name: 'Counter-Strike 2' }, { exe: 'cs2.exe', name: 'again' }, { exe: '', name: 'x' }, 7, 'A', 'B', 'C'], settings)).toEqual([
      { exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' },
      { exe: 'a', name: 'A' },
      { exe: 'b', name: 'B' },
    ]);
    let detect: (payload: unknown) => void = () => undefined;
    store.useApp.setState({ wsUp: true });
    const stop = installGameReport((handler) => ((detect = handler), () => undefined));
    detect([{ exe: 'dota2.exe', name: 'Dota 2' }]);
    detect([]);
    store.useApp.setState({ wsUp: false });
    store.useApp.setState({ wsUp: true });
    stop();
    expect(sent).toEqual([
      { t: 'presence:game', d: { games: [{ exe: 'dota2.exe', name: 'Dota 2', appId: '570' }] } },
      { t: 'presence:game', d: { games: [] } },
      { t: 'presence:game', d: { games: [] } },
    ]);
  });

  it('switching detection off takes the reported game back, also after the gateway returns', () => {
    const before = useGameActivity.getState();
    let detect: (payload: unknown) => void = () => undefined;
    store.useApp.setState({ wsUp: true });
    const stop = installGameReport((handler) => ((detect = handler), () => undefined));
    detect([{ exe: 'dota2.exe', name: 'Dota 2' }]);
    setGameActivity({ ...before, enabled: false });
    expect(useDetectedGames.getState().games).toEqual([]);
    store.useApp.setState({ wsUp: false });
    store.useApp.setState({ wsUp: true });
    setGameActivity({ ...before, enabled: false, hidden: ['cs2.exe'] });
    stop();
    setGameActivity(before);
    expect(sent).toEqual([
      { t: 'presence:game', d: { games: [{ exe: 'dota2.exe', name: 'Dota 2', appId: '570' }] } },
      { t: 'presence:game', d: { games: [] } },
      { t: 'presence:game', d: { games: [] } },
    ]);
  });

  it('the AFK rule follows the call’s server once it is loaded, 300 s when it gives none', () => {
    expect(afkRuleOf({ id: 'g1', afkChannelId: 'afk' }, 'g1')).toEqual({ channelId: 'afk', timeoutSecs: 300 });
    expect(afkRuleOf({ id: 'g1', afkChannelId: null, afkTimeoutSecs: 60 }, 'g1')).toBeNull();
    expect(afkRuleOf({ id: 'g2', afkChannelId: 'afk' }, 'g1')).toBeUndefined();
    useVoice.setState({ guildId: 'g1', afk: null });
    store.useApp.setState({ guild: { id: 'g1', afkChannelId: 'afk', afkTimeoutSecs: 900 } } as never);
    const stop = followAfkRule();
    expect(useVoice.getState().afk).toEqual({ channelId: 'afk', timeoutSecs: 900 });
    store.useApp.setState({ guild: { id: 'g2', afkChannelId: 'other' } } as never);
    expect(useVoice.getState().afk).toEqual({ channelId: 'afk', timeoutSecs: 900 });
    useVoice.setState({ guildId: 'g3' });
    expect(useVoice.getState().afk).toBeNull();
    stop();
  });

  it('the tab icon shows the in-call mark while the voice store is connected', () => {
    const link = document.head.appendChild(Object.assign(document.createElement('link'), { rel: 'icon', href: '/favicon.png' }));
    store.useApp.setState(initialAppState());
    const stop = installTabBadge();
    useVoice.setState({ connected: true });
    expect(link.href).toBe(markPicture('in-call'));
    useVoice.setState({ connected: false });
    expect(link.href).toMatch(/favicon\.png$/);
    stop();
    link.remove();
  });
});
