import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useServerTagCard } from '../../kit/serverTagCard';
import { scripted } from '../../services/api/scriptedRequestForTests';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store';
import { GuildTagChooser } from './GuildTagChooser';
import { wornTagOf } from './tagChoice';

vi.mock('../../services/api/apiClient', async () => ({ запрос: (await import('../../services/api/scriptedRequestForTests')).scripted.request }));

const ME = '76561198000000002';
const option = { guildId: 'g1', name: 'Курилка', icon: null, config: { text: 'КУР', icon: 'leaf' }, identityVersion: 2 };
const selection = (revision: number, choice: unknown = null) => ({ revision, canWear: true, choice, selected: choice ? option : null, status: choice ? 'active' : 'none' });
const open = () => render(<GuildTagChooser target={{ account: ME, serial: 1 }} onClose={() => undefined} />);

beforeEach(() => {
  scripted.clear();
  window.matchMedia = ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
  useSession.setState({ user: { steamId64: ME, name: 'Борис', avatar: null, status: 'online' } as never, status: 'in' });
  scripted.answer('GET /api/me/guild-tags', { status: 200, body: { items: [option], next: null } });
  scripted.answer('GET /api/me/guild-tag', { status: 200, body: { selection: selection(5) } });
});
afterEach(cleanup);

it('keeps a timed-out choice across closing and settles it by a resolve when the chooser opens again', async () => {
  const first = open();
  fireEvent.click(await screen.findByRole('option', { name: /Курилка/ }));
  await screen.findByText('Результат сохранения не подтверждён. Проверьте выбранный тег.');
  expect(screen.getByRole('button', { name: 'Отложить проверку' })).toBeTruthy();
  expect(scripted.sent.at(-1)).toEqual({ method: 'PUT', path: '/api/me/guild-tag', body: { expectedRevision: 5, choice: { guildId: 'g1', identityVersion: 2 } } });
  first.unmount();

  scripted.answer('POST /api/me/guild-tag/resolve', { status: 200, body: { retiredRevision: 5, selection: selection(6, { guildId: 'g1', identityVersion: 2 }) } });
  open();
  await screen.findByText('Актуальный выбор подтверждён.');
  expect(scripted.sent.filter((sent) => sent.method === 'PUT')).toHaveLength(1);
  expect(scripted.sent.some((sent) => sent.path === '/api/me/guild-tag/resolve')).toBe(true);
  expect(useServerTagCard.getState().tagPending).toBeNull();
  expect(screen.getByRole('option', { name: /Курилка/ }).getAttribute('aria-selected')).toBe('true');
  expect(screen.getByRole('button', { name: 'Готово' })).toBeTruthy();
  expect(useSession.getState().user?.guildTag).toEqual({ guildId: 'g1', identityVersion: 2, revision: 1, config: option.config });
});

it.each([
  ['wearing a tag shows it', { guildId: 'g1', identityVersion: 2 }, { guildId: 'g1', identityVersion: 2, revision: 1, config: option.config }],
  ['taking the tag off hides it', null, null],
])('%s beside the own name at once: in the session, the open server and the conversations', async (_case, choice, worn) => {
  const old = { guildId: 'g0', identityVersion: 1, revision: 3, config: { text: 'СТА', icon: 'leaf' } };
  const row = { steamId64: ME, name: 'Борис', avatar: null, guildTag: old };
  useSession.setState({ user: { ...useSession.getState().user!, guildTag: old } });
  useApp.setState({ guild: { id: 'g0', members: [row] }, dms: [{ id: 'd1', type: 'dm', name: '', icon: null, members: [row] }] } as never);
  scripted.answer('GET /api/me/guild-tag', { status: 200, body: { selection: { ...selection(5, { guildId: 'g0', identityVersion: 1 }), selected: { ...option, guildId: 'g0', identityVersion: 1, config: old.config } } } });
  scripted.answer('PUT /api/me/guild-tag', { status: 200, body: { selection: selection(6, choice) } });
  open();
  fireEvent.click(await screen.findByRole(choice ? 'option' : 'button', { name: choice ? /Курилка/ : 'Снять тег СТА' }));
  await waitFor(() => expect(useSession.getState().user?.guildTag).toEqual(worn));
  expect(useApp.getState().guild?.members[0].guildTag).toEqual(worn);
  expect(useApp.getState().dms[0].members[0].guildTag).toEqual(worn);
});

it('keeps the known revision of the same tag when its choice settles', () => {
  const known = { guildId: 'g1', identityVersion: 2, revision: 7, config: { text: 'СТА', icon: 'leaf' } };
  expect(wornTagOf(selection(6, { guildId: 'g1', identityVersion: 2 }) as never, known)).toEqual({ ...known, config: option.config });
  expect(wornTagOf({ ...selection(6, { guildId: 'g1', identityVersion: 2 }), status: 'changed' } as never, known)).toBeNull();
});

it('forgets a refused choice and says why', async () => {
  scripted.answer('PUT /api/me/guild-tag', { status: 400, body: { error: 'guild-tag-unavailable' } });
  open();
  fireEvent.click(await screen.findByRole('option', { name: /Курилка/ }));
  await screen.findByText('Этот тег недоступен. Обновите список серверов.');
  expect(useServerTagCard.getState().tagPending).toBeNull();
});

it('drops a pending choice when another person signs in', () => {
  useServerTagCard.setState({ tagPending: { actor: ME, request: { expectedRevision: 1, choice: null } } });
  useSession.setState({ user: { steamId64: '76561198000000003', name: 'Кира', avatar: null, status: 'online' } as never, status: 'in' });
  expect(useServerTagCard.getState().tagPending).toBeNull();
});
