// @vitest-environment jsdom
// The profile editors as a person uses them: the save plan that keeps what failed, the server look
// that still saves the nickname without the look right, going back to the account look in one
// request, and the shelf read again when a save meets a withdrawn item.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { ServerProfileEditor } from '../guildLook/ServerProfileEditor';
import { useShelfStore } from '../shelf/useShelf';
import { ProfileEditor } from './AccountEditor';

type Route = (body: unknown) => { status: number; body: unknown };
let routes: Record<string, Route>;
let sent: { key: string; body: unknown }[];

beforeEach(() => {
  sent = [];
  routes = {};
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const key = `${init.method ?? 'GET'} ${new URL(url, 'http://stand').pathname}`;
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
    sent.push({ key, body });
    const answer = routes[key]?.(body) ?? { status: 404, body: { error: 'not-found' } };
    return new Response(JSON.stringify(answer.body), { status: answer.status, headers: { 'content-type': 'application/json' } });
  });
});
endEachTestSignedOut();

const signIn = (extra: Record<string, unknown> = {}) => {
  signInForTests({ pronouns: 'она', bio: '' });
  const user = useSession.getState().user!;
  useSession.setState({ user: { ...user, level: 'подписка', levelUntil: null, ...extra } });
};
const writes = () => sent.map((request) => request.key).filter((key) => !key.startsWith('GET'));
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
const pickTile = (opener: string, tile: string) => {
  fireEvent.click(screen.getByRole('button', { name: opener }));
  fireEvent.click(screen.getByRole('button', { name: tile }));
  fireEvent.click(screen.getByRole('button', { name: 'Применить' }));
};

describe('the account editor', () => {
  it('keeps a refused frame in the draft while the bio and the nameplate are saved', async () => {
    signIn();
    routes['PATCH /api/me/settings'] = (body) => ({ status: 200, body });
    routes['PUT /api/me/frame'] = () => ({ status: 403, body: { error: 'frame-locked' } });
    routes['PUT /api/me/nameplate'] = (body) => ({ status: 200, body });
    render(<ProfileEditor />);
    fireEvent.change(screen.getByRole('textbox', { name: 'О себе' }), { target: { value: 'Люблю кооп' } });
    pickTile('Выбрать рамку аватара', 'Эфир');
    pickTile('Изменить бейджик', 'Рассвет');
    save();
    await screen.findByText('Рамки аватара входят в подписку.');
    expect(writes()).toEqual(['PATCH /api/me/settings', 'PUT /api/me/frame', 'PUT /api/me/nameplate']);
    const user = useSession.getState().user!;
    expect(user.settings?.bio).toBe('Люблю кооп');
    expect(user.nameplate).toBe('рассвет');
    expect(user.frame).toBeUndefined();
    // Only the frame is left to save.
    sent.length = 0;
    save();
    await waitFor(() => expect(writes()).toEqual(['PUT /api/me/frame']));
  });

  it.each([
    ['the bio', 'PATCH /api/me/settings', () => fireEvent.change(screen.getByRole('textbox', { name: 'О себе' }), { target: { value: 'Лучшее казино' } })],
    ['the frame', 'PUT /api/me/frame', () => pickTile('Выбрать рамку аватара', 'Эфир')],
  ])('reads a look-change ban on %s as the standing sentence', async (_part, route, change) => {
    signIn();
    routes[route] = () => ({ status: 403, body: { error: 'standing', message: 'Смена имени, аватарки и оформления профиля сейчас недоступна' } });
    render(<ProfileEditor />);
    change();
    save();
    await screen.findByText('Смена имени, аватарки и оформления профиля сейчас недоступна. Подробности и обжалование — в настройках, раздел «Репутация».');
  });

  it('takes spaces around the pronouns for no change', () => {
    signIn();
    render(<ProfileEditor />);
    fireEvent.change(screen.getByRole('textbox', { name: 'Обращение' }), { target: { value: '  она ' } });
    expect(screen.queryByRole('button', { name: 'Сохранить' })).toBeNull();
  });

  it('reads the shelf again at once when a save meets a withdrawn item', async () => {
    signIn();
    useShelfStore.setState({ снято: new Set(), readAt: Date.now() });
    routes['GET /api/cosmetics/shelf'] = () => ({ status: 200, body: { снято: [{ вид: 'frame', вещь: 'спектр' }] } });
    routes['PUT /api/me/frame'] = () => ({ status: 403, body: { error: 'item-off-shelf' } });
    render(<ProfileEditor />);
    pickTile('Выбрать рамку аватара', 'Спектр');
    save();
    await screen.findByText('Эту вещь временно убрали из выбора. Уже надетое остаётся — его можно оставить.');
    await waitFor(() => expect(sent.map((request) => request.key)).toContain('GET /api/cosmetics/shelf'));
    fireEvent.click(screen.getByRole('button', { name: 'Выбрать рамку аватара' }));
    expect(screen.queryByRole('button', { name: 'Спектр' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Эфир' })).toBeTruthy();
  });
});

const LOOK: Record<string, string | null> = { avatar: null, banner: null, bannerColor: null, bio: null, pronouns: null, frame: null, nameplate: null, nameStyle: null, profileBg: null, profileEffect: null, profileFrame: null };
const answer = (look: Record<string, string | null>, can: Record<string, boolean>, guildId = 'g1') => ({ guildId, look: { ...LOOK, ...look }, nickname: null, can });

describe('the server look editor', () => {
  beforeEach(() => useApp.setState({ guilds: [{ id: 'g1', name: 'Курилка' }] } as never));

  it('saves the nickname without the look right and reports the look refusal without sending it', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, { nickname: true }) });
    routes['PATCH /api/guilds/g1/members/u1/nickname'] = (body) => ({ status: 200, body });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    fireEvent.change(await screen.findByRole('textbox', { name: 'Отображаемое имя' }), { target: { value: ' Анюта ' } });
    expect(screen.getByRole('textbox', { name: 'О себе' })).toHaveProperty('disabled', true);
    save();
    await waitFor(() => expect(sent.at(-1)).toEqual({ key: 'PATCH /api/guilds/g1/members/u1/nickname', body: { nickname: 'Анюта' } }));
    expect(sent.some((request) => request.key === 'PATCH /api/guilds/g1/members/me/look')).toBe(false);
  });

  it('sends every set field as null in one request on "Вернуть всё основное"', async () => {
    signIn();
    const set = { bio: 'на сервере', pronouns: 'он', frame: '', nameStyle: 'гротеск:градиент:янтарь' };
    const all = { look: true, frame: true, nameplate: true, nameStyle: true, decor: true, nickname: true };
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer(set, all) });
    routes['PATCH /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, all) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Вернуть всё основное' }));
    save();
    await waitFor(() => expect(sent.filter((request) => request.key.startsWith('PATCH'))).toEqual([{ key: 'PATCH /api/guilds/g1/members/me/look', body: { bio: null, pronouns: null, frame: null, nameStyle: null } }]));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Вернуть всё основное' })).toBeNull());
  });

  it('takes an answer for another server for an unreadable one', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, {}, 'g2') });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    await screen.findByText('Не удалось загрузить данные. Попробуйте ещё раз.');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Повторить' })));
  });
});
