// @vitest-environment jsdom
// The profile editors as a person uses them: the save plan that keeps what failed, the server look
// that still saves the nickname without the look right, going back to the account look in one
// request, and the shelf read again when a save meets a withdrawn item.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerChunk } from '../../../kit/chunks';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { ServerProfileEditor } from '../guildLook/ServerProfileEditor';
import { useShelfStore } from '../shelf/useShelf';
import { ProfileEditor } from './AccountEditor';

type Route = (body: unknown) => { status: number; body: unknown };
let routes: Record<string, Route>;
let sent: { key: string; body: unknown }[];
let addresses: string[];

beforeEach(() => {
  sent = [];
  addresses = [];
  routes = {};
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const key = `${init.method ?? 'GET'} ${new URL(url, 'http://stand').pathname}`;
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
    sent.push({ key, body });
    addresses.push(url);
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

// The framing dialog hands back the chosen file as its crop.
function FakeCropper({ file, title, onCropped }: { file: File; title: string; onCropped: (file: File, rect: unknown, cropped: File) => void }) {
  return <button type="button" onClick={() => onCropped(file, {}, file)}>{`Обрезать: ${title}`}</button>;
}
beforeAll(() => registerChunk('обрезка', async () => ({ AvatarCropper: FakeCropper })));

const HEX = '0123456789abcdef0123456789abcdef';
const png = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'я.png', { type: 'image/png' });
const LOST = 'Связь оборвалась. Результат не подтверждён — обновите список.';

describe('the account pictures', () => {
  const chooseAvatar = async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Загрузить аватар' }));
    fireEvent.click(screen.getByRole('button', { name: 'Загрузить изображение' }));
    fireEvent.change(screen.getByLabelText('Файл аватара'), { target: { files: [png()] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Обрезать: Аватар' }));
  };

  it.each([
    ['a stored picture', { status: 200, body: { url: `/uploads/${HEX}.webp`, width: 512, height: 512 } }, null],
    ['a file record', { status: 200, body: { url: `/uploads/${HEX}.webp`, kind: 'file' } }, LOST],
    ['an address of another form', { status: 200, body: { url: `/uploads/${HEX}.png` } }, LOST],
    ['an outside address', { status: 200, body: { url: `https://elsewhere.example/${HEX}.webp` } }, LOST],
    ['a server error', { status: 502, body: {} }, LOST],
    ['a refusal of the picture', { status: 400, body: { error: 'not-image' } }, 'Это не картинка. Подойдут PNG, JPEG, GIF и WebP.'],
  ])('takes %s for the avatar only when it is a stored picture', async (_case, answer, text) => {
    signIn();
    routes['POST /api/upload'] = () => answer;
    routes['PATCH /api/me/profile'] = (body) => ({ status: 200, body: { name: 'Аня', ...(body as object) } });
    render(<ProfileEditor />);
    await chooseAvatar();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Загрузить аватар' })).toHaveProperty('disabled', false));
    expect(addresses.find((address) => address.includes('/api/upload'))).toContain('для=лицо');
    if (text) {
      screen.getByText(text);
      expect(screen.queryByRole('button', { name: 'Сохранить' })).toBeNull();
      return;
    }
    save();
    await waitFor(() => expect(useSession.getState().user?.avatar).toBe(`/uploads/${HEX}.webp`));
    expect(sent.find((request) => request.key === 'PATCH /api/me/profile')?.body).toEqual({ avatar: `/uploads/${HEX}.webp` });
  });

  it('frames the banner three to one and uploads it as a showcase picture', async () => {
    signIn();
    routes['POST /api/upload'] = () => ({ status: 200, body: { url: `/uploads/${HEX}.webp` } });
    routes['PATCH /api/me/settings'] = (body) => ({ status: 200, body });
    render(<ProfileEditor />);
    fireEvent.change(screen.getByLabelText('Файл баннера'), { target: { files: [png()] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Обрезать: Баннер' }));
    await screen.findByRole('button', { name: 'Убрать картинку' });
    expect(addresses.find((address) => address.includes('/api/upload'))).toContain('для=витрина');
    save();
    await waitFor(() => expect(sent.find((request) => request.key === 'PATCH /api/me/settings')?.body).toEqual({ banner: `/uploads/${HEX}.webp` }));
  });

  it('drops an upload that finishes after the avatar was changed meanwhile', async () => {
    signIn({ provider: 'steam', avatar: `/uploads/${HEX}.webp`, avatarSteam: 'https://steam.example/a.jpg' });
    let answer!: (value: Response) => void;
    vi.stubGlobal('fetch', () => new Promise<Response>((resolve) => (answer = resolve)));
    render(<ProfileEditor />);
    await chooseAvatar();
    fireEvent.click(screen.getByRole('button', { name: 'Вернуть аватар Steam' }));
    await act(async () => answer(new Response(JSON.stringify({ url: `/uploads/${'f'.repeat(32)}.webp` }), { status: 200 })));
    // The Steam picture chosen meanwhile stays the draft; saving it sends no own picture.
    expect(screen.queryByRole('button', { name: 'Вернуть аватар Steam' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Загрузить аватар' })).toHaveProperty('disabled', false);
  });

  it('refuses a file that is not a picture kind before framing it', () => {
    signIn();
    render(<ProfileEditor />);
    fireEvent.change(screen.getByLabelText('Файл баннера'), { target: { files: [new File(['<svg/>'], 'a.png', { type: 'image/svg+xml' })] } });
    screen.getByText('Подойдёт картинка PNG, JPEG, WebP или GIF.');
    expect(screen.queryByRole('button', { name: /^Обрезать/ })).toBeNull();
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
