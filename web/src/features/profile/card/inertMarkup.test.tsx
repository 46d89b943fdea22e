// A person writes their own names, status and board; the card draws what they wrote as text, so
// markup and script links in it never become pictures, handlers or links.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invalidateProfiles, storeProfileReading } from '../../../services/cache/profileReadings';
import { useSession } from '../../../services/session/useSession';
import { initialAppState, useApp, type AppState } from '../../../store/core/useApp';
import { openProfile } from '../../../store';
import { normaliseProfile, profileAnswerSchema } from './profileAnswer';
import { ProfileCard } from './ProfileCard';
import { profileKey } from './profileLoad';

const ME = '76561198000000001';
const VERA = '76561198000000003';
const CLUB = 'g1';
const MARKUP = '<img src=x onerror="window.__hit=1">[жми](javascript:alert(1))';
const member = (nickname: string | null) => ({ steamId64: VERA, name: 'Вера', avatar: null, nickname });
const club = (nickname: string | null) => ({ id: CLUB, name: 'Клуб', icon: null, ownerId: ME, categories: [], channels: [], members: [member(nickname)], roles: [], level: 'без буста' });

interface Case {
  profile?: Record<string, unknown>;
  app?: Partial<AppState>;
  onServer?: boolean;
  /** Only the full card shows the text, on this tab when one is named. */
  full?: { tab?: RegExp };
}

const cases: [string, Case][] = [
  ['a nickname on the open server', { app: { guild: club(MARKUP) } as never, onServer: true }],
  ['a bio of the server look', { profile: { guildLook: { bio: MARKUP } }, app: { guild: club(null) } as never, onServer: true }],
  ['the display name', { profile: { name: MARKUP } }],
  ['the viewer’s nickname for a friend', { app: { friendNicknames: { [VERA]: MARKUP } } }],
  ['pronouns', { profile: { pronouns: MARKUP } }],
  ['a custom status', { app: { activity: { [VERA]: { custom: { text: MARKUP } } } } as never }],
  ['a game on the board', { profile: { profileWidgets: JSON.stringify([{ type: 'favorites', games: [{ appId: '10', name: MARKUP }] }]) }, full: { tab: /^Доска$/ } }],
  ['a nickname on a mutual server', { profile: { guildIds: [CLUB], guildNicks: { [CLUB]: MARKUP } }, app: { guilds: [club(null)] } as never, full: { tab: /общий сервер/ } }],
  ['a game played lately', { profile: { recentGames: [{ appId: '570', name: MARKUP, at: Date.now() - 3_600_000 }] }, full: {} }],
];

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
  useApp.setState({ ...initialAppState() });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  invalidateProfiles();
  delete (window as { __hit?: number }).__hit;
});

function openCard({ profile = {}, app = {}, onServer = false }: Case, anchored: boolean): void {
  useApp.setState(app);
  const guildId = onServer ? CLUB : null;
  storeProfileReading(profileKey(VERA, guildId), normaliseProfile(profileAnswerSchema.parse({ name: 'Вера', ...profile })));
  act(() => void openProfile({ steamId64: VERA, name: 'Вера', avatar: null, ...(guildId ? { guildId } : {}) }, anchored ? { x: 10, y: 10, w: 40, h: 20 } : null));
  render(<ProfileCard />);
}

function expectInert(): void {
  expect(document.body.textContent).toContain(MARKUP);
  expect(document.querySelectorAll('img')).toHaveLength(0);
  expect(document.querySelectorAll('[onerror], a[href^="javascript:" i]')).toHaveLength(0);
  expect((window as { __hit?: number }).__hit).toBeUndefined();
}

describe('markup a person wrote', () => {
  it.each(cases.filter(([, given]) => !given.full))('in %s stays text on the popover', (_, given) => {
    openCard(given, true);
    expectInert();
  });

  it.each(cases)('in %s stays text on the full card', (_, given) => {
    openCard(given, false);
    if (given.full?.tab) fireEvent.click(screen.getByRole('tab', { name: given.full.tab }));
    expectInert();
  });
});
