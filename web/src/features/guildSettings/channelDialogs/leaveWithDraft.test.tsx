// @vitest-environment jsdom
// A channel's settings with an unsaved draft stay through every way out that is not their own close:
// the browser going back to another server, any other move there, and a reload ask the same guard.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS } from '../../../shared/permissionBits';
import * as store from '../../../store';
import { ME, rest, setupRestStub } from '../../../store/core/restStubForTests';
import { app, setApp } from '../../../store/core/useApp';
import { closeChannelSettings, followChannelSettings, openChannelSettings, useChannelSettingsOpen } from '../../../window/channelSettingsOpen';
import { startHistorySync } from '../../frame/historySync';
import { ChannelSettingsModal } from './ChannelSettingsModal';

setupRestStub();

const channel = { id: 'c1', guildId: 'g1', name: 'общий', type: 'text', position: 0, categoryId: null, topic: null };
const summary = (id: string) => ({ id, name: id, icon: null, ownerId: ME });
const ALARM = 'Аккуратнее, вы не сохранили изменения!';
let stops: (() => void)[] = [];

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  history.replaceState(null, '', '/channels/g1/c1');
  setApp({
    view: 'guild',
    guilds: [summary('g1'), summary('g2')] as never,
    guild: { ...summary('g1'), categories: [], channels: [channel], members: [], roles: [], me: { permissions: ALL_PERMISSIONS, topRole: 0, owner: true, roleIds: [] } } as never,
    currentGuildId: 'g1',
    currentChannelId: 'c1',
  });
  stops = [followChannelSettings(), startHistorySync(() => false)];
  openChannelSettings('c1');
  render(<ChannelSettingsModal channelId="c1" onClose={closeChannelSettings} />);
});
afterEach(() => {
  for (const stop of stops) stop();
  cleanup();
  closeChannelSettings();
});

const nameField = () => screen.getByLabelText('Название канала') as HTMLInputElement;
const unload = () => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};
const later = () => act(() => vi.advanceTimersByTimeAsync(500));
const guildReads = () => rest.fetches.filter((call) => call.url.startsWith('/api/guilds/g2'));

function expectKept(): void {
  expect(app().currentGuildId).toBe('g1');
  expect(useChannelSettingsOpen.getState().channelId).toBe('c1');
  expect(nameField().value).toBe('новости');
  expect(guildReads()).toEqual([]);
}

describe('leaving a channel’s settings with an unsaved draft', () => {
  beforeEach(() => {
    fireEvent.change(nameField(), { target: { value: 'новости' } });
  });

  it('the browser going back to another server is refused, and the address returns', async () => {
    history.pushState(null, '', '/channels/g2/c9');
    act(() => void window.dispatchEvent(new PopStateEvent('popstate')));
    await later();
    await later();
    expectKept();
    expect(location.pathname).toBe('/channels/g1/c1');
    expect(screen.getByText(ALARM)).toBeTruthy();
  });

  it.each([
    ['a move to another server', () => void store.selectGuild('g2')],
    ['a notification naming another server', () => void store.openToast({ id: 't1', target: { kind: 'guild', guildId: 'g2', channelId: 'c9' } } as never)],
  ])('%s is refused and raises the alarm', async (_, move) => {
    act(move);
    await later();
    expectKept();
    expect(screen.getByText(ALARM)).toBeTruthy();
  });

  it('a reload is asked to wait', async () => {
    let asked = false;
    act(() => void (asked = unload()));
    expect(asked).toBe(true);
    await later();
    expect(screen.getByText(ALARM)).toBeTruthy();
  });

  it('once reset, the window lets the user go', () => {
    fireEvent.click(screen.getByRole('button', { name: 'Сброс' }));
    expect(unload()).toBe(false);
    void store.selectGuild('g2');
    expect(app().currentGuildId).toBe('g2');
  });
});
