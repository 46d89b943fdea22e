// @vitest-environment jsdom
// The profile editors as a person uses them: the save plan that keeps what failed, the server look
// that still saves the nickname without the look right, going back to the account look in one
// request, and the shelf read again when a save meets a withdrawn item.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerChunk } from '../../../kit/chunks';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { ServerProfileEditor } from '../guildLook/ServerProfileEditor';
import { useShelfStore } from '../shelf/useShelf';
import { SERVICE_ORIGINS } from '../../../services/api/serviceOrigins';
import { ProfileEditor } from './AccountEditor';
import { localGameId } from './widgetGames';
import { onProgramOrigin } from '../../../services/api/programOriginForTests';
import { seededColour } from '../../../kit/avatarLook';
import { useServerTagCard } from '../../../kit/serverTagCard';
import { ProfileEditorDialog } from './ProfileEditorDialog';

type Route = (body: unknown) => { status: number; body: unknown };
let routes: Record<string, Route>;
let sent: { key: string; body: unknown }[];
let addresses: string[];

beforeEach(() => {
  sent = [];
  addresses = [];
  routes = {};
  useShelfStore.setState({ снято: new Set(), readAt: Date.now() });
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

  describe('in the program', () => {
    onProgramOrigin();

    it('draws the saved avatar and banner from the service, not from the page that runs in the program', () => {
      signIn({ avatar: `/uploads/${HEX}.webp`, settings: { banner: `/uploads/${'b'.repeat(32)}.webp` } });
      render(<ProfileEditor />);
      const card = screen.getByRole('region', { name: 'Так профиль видят другие' });
      expect([...card.querySelectorAll('img')].map((picture) => picture.getAttribute('src'))).toEqual([`${SERVICE_ORIGINS[0]}/uploads/${'b'.repeat(32)}.webp`, `${SERVICE_ORIGINS[0]}/uploads/${HEX}.webp`]);
    });
  });

  it('refuses a file that is not a picture kind before framing it', () => {
    signIn();
    render(<ProfileEditor />);
    fireEvent.change(screen.getByLabelText('Файл баннера'), { target: { files: [new File(['<svg/>'], 'a.png', { type: 'image/svg+xml' })] } });
    screen.getByText('Подойдёт картинка PNG, JPEG, WebP или GIF.');
    expect(screen.queryByRole('button', { name: /^Обрезать/ })).toBeNull();
  });
});

describe('the banner colour', () => {
  beforeEach(() => vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined })));

  it('starts from the avatar tone, suggests its palette and writes every move to the draft', async () => {
    signIn();
    routes['PATCH /api/me/settings'] = (body) => ({ status: 200, body });
    render(<ProfileEditor />);
    fireEvent.click(screen.getByRole('button', { name: 'Цвет баннера' }));
    // Without an avatar picture the tone is the person's seeded colour, and the palette its shades.
    const tone = seededColour('u1');
    const code = screen.getByRole('textbox', { name: 'Код цвета' }) as HTMLInputElement;
    expect(code.value).toBe(tone);
    const swatches = within(screen.getByRole('region', { name: 'Цвета аватарки' })).getAllByRole('button');
    expect(swatches.map((swatch) => swatch.getAttribute('aria-label'))).toHaveLength(5);
    expect(swatches[0].getAttribute('aria-label')).toBe(tone);
    fireEvent.change(code, { target: { value: '#1a2b3c' } });
    expect(within(screen.getByRole('button', { name: 'Цвет баннера' })).getByText('#1a2b3c')).toBeTruthy();
    fireEvent.click(swatches[1]);
    const picked = swatches[1].getAttribute('aria-label');
    save();
    await waitFor(() => expect(sent.find((request) => request.key === 'PATCH /api/me/settings')?.body).toEqual({ bannerColor: picked }));
  });
});

describe('the worn server tag', () => {
  const selection = { revision: 3, canWear: true, choice: { guildId: 'g1', identityVersion: 1 }, selected: { guildId: 'g1', name: 'Курилка', icon: null, config: { text: 'КУР', icon: 'cat' }, identityVersion: 1 }, status: 'active' };

  it('shows the tag worn now and opens the chooser', async () => {
    signIn();
    routes['GET /api/me/guild-tag'] = () => ({ status: 200, body: { selection } });
    render(<ProfileEditor />);
    screen.getByText('Без тега');
    await screen.findByRole('img', { name: 'Тег сервера КУР' });
    screen.getByText('Курилка');
    fireEvent.click(screen.getByRole('button', { name: 'Сменить тег' }));
    expect(useServerTagCard.getState().tagChooser?.account).toBe('u1');
  });

  it('leaves a choice that waits for its check to the chooser and reads nothing meanwhile', () => {
    signIn();
    useServerTagCard.setState({ tagPending: { actor: 'u1', request: { expectedRevision: 3, choice: null } } });
    render(<ProfileEditor />);
    screen.getByText('Проверяем тег…');
    expect(sent.some((request) => request.key.startsWith('GET /api/me/guild-tag'))).toBe(false);
  });
});

describe('folding the styles', () => {
  it('hides the styles column and narrows the dialog to the card', () => {
    signIn();
    useApp.setState({ guilds: [] } as never);
    render(<ProfileEditorDialog onClose={() => undefined} />);
    const fold = screen.getByRole('button', { name: 'Скрыть стили' });
    expect(fold.getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(fold);
    const unfold = screen.getByRole('button', { name: 'Показать стили' });
    expect(unfold.getAttribute('aria-expanded')).toBe('false');
    expect(document.getElementById(unfold.getAttribute('aria-controls')!)?.closest('[data-folded]')).toBeTruthy();
    expect(document.querySelector('.modal.profile-editor')?.classList.contains('pe-folded')).toBe(true);
    fireEvent.click(unfold);
    expect(document.querySelector('.modal.profile-editor')?.classList.contains('pe-folded')).toBe(false);
  });
});

describe('the look pickers', () => {
  const settingsSaved = () => sent.filter((request) => request.key === 'PATCH /api/me/settings').map((request) => request.body);
  const card = () => screen.getByRole('region', { name: 'Так профиль видят другие' });

  it.each([
    ['Сменить фон профиля', 'Бездна', { profileBg: 'бездна' }],
    ['Сменить эффект профиля', 'Сакура', { profileEffect: 'сакура' }],
    ['Сменить рамку профиля', 'Неон', { profileFrame: 'неон' }],
  ])('"%s" applies %s for a subscriber and saves it in the settings', async (opener, tile, body) => {
    signIn();
    routes['PATCH /api/me/settings'] = (patch) => ({ status: 200, body: patch });
    render(<ProfileEditor />);
    pickTile(opener, tile);
    save();
    await waitFor(() => expect(settingsSaved()).toEqual([body]));
  });

  it('lets a locked background be tried on but never saved', async () => {
    signIn({ level: null });
    render(<ProfileEditor />);
    fireEvent.click(screen.getByRole('button', { name: 'Сменить фон профиля' }));
    fireEvent.click(screen.getByRole('button', { name: 'Бездна' }));
    screen.getByText('Это оформление — с подпиской QUORIN');
    fireEvent.click(screen.getByRole('button', { name: 'Посмотреть в профиле' }));
    screen.getByText('Только вам · не сохраняется');
    expect(card().getAttribute('data-фон-профиля')).toBe('бездна');
    save();
    fireEvent.click(screen.getByRole('button', { name: 'Выйти из примерки' }));
    expect(card().getAttribute('data-фон-профиля')).toBeNull();
    expect(writes()).toEqual([]);
  });

  it('leaves a withdrawn background out unless it is the one worn', () => {
    signIn({ settings: { profileBg: 'сакура' } });
    useShelfStore.setState({ снято: new Set(['profileBg\u0000сакура', 'profileBg\u0000бездна']), readAt: Date.now() });
    render(<ProfileEditor />);
    fireEvent.click(screen.getByRole('button', { name: 'Сменить фон профиля' }));
    expect(screen.getByRole('button', { name: 'Сакура' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Бездна' })).toBeNull();
  });

  it.each([
    ['a subscriber', 'подписка', '#112233', 'saved'],
    ['a subscriber', 'подписка', 'ABCDEF', 'saved'],
    ['a person without the theme', null, '#112233', 'tried on'],
  ])('a theme colour of %s (%s, typed %s) is %s', async (_who, level, typed, outcome) => {
    signIn({ level });
    routes['PATCH /api/me/settings'] = (patch) => ({ status: 200, body: patch });
    render(<ProfileEditor />);
    fireEvent.click(screen.getAllByRole('button', { name: 'Основной' })[0]);
    const code = screen.getByRole('textbox', { name: 'Код цвета' });
    fireEvent.change(code, { target: { value: typed } });
    fireEvent.keyDown(code, { key: 'Enter' });
    const theme = `theme:${typed.startsWith('#') ? typed : `#${typed.toLowerCase()}`},#18151f`;
    await waitFor(() => expect(card().getAttribute('data-фон-профиля')).toBe(theme));
    if (outcome === 'tried on') {
      screen.getByText('Только вам · не сохраняется');
      save();
      expect(writes()).toEqual([]);
      return;
    }
    save();
    await waitFor(() => expect(settingsSaved()).toEqual([{ profileBg: theme }]));
  });

  it.each([
    ['подписка', 'saved'],
    [null, 'tried on'],
  ])('a nick style picked at level %s is %s', async (level, outcome) => {
    signIn({ level });
    useShelfStore.setState({ снято: new Set(['nameFont\u0000техно']), readAt: Date.now() });
    routes['PUT /api/me/name-style'] = (body) => ({ status: 200, body });
    render(<ProfileEditor />);
    fireEvent.click(screen.getByRole('button', { name: 'Выбрать шрифт, эффект и цвета' }));
    expect(screen.queryByRole('button', { name: 'Техно' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Моно' }));
    if (outcome === 'tried on') {
      screen.getByText('Стиль ника — с подпиской QUORIN');
      fireEvent.click(screen.getByRole('button', { name: 'Посмотреть в профиле' }));
      screen.getByText('Только вам · не сохраняется');
      return;
    }
    fireEvent.click(screen.getByRole('button', { name: 'Применить' }));
    save();
    await waitFor(() => expect(sent.at(-1)).toEqual({ key: 'PUT /api/me/name-style', body: { nameStyle: 'моно:градиент:янтарь' } }));
  });
});

describe('the game board', () => {
  it('adds a widget, opens its game picker at once and saves an own game with its local id', async () => {
    signIn();
    routes['PATCH /api/me/settings'] = (patch) => ({ status: 200, body: patch });
    render(<ProfileEditor />);
    screen.getByText('Расскажите, во что любите играть');
    fireEvent.click(screen.getByRole('button', { name: 'Хочу поиграть' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Найти игру' }), { target: { value: '  <img src=x onerror=alert(1)> ' } });
    fireEvent.click(screen.getByRole('button', { name: /^Добавить «/ }));
    const widget = screen.getByRole('article', { name: 'Хочу поиграть' });
    expect(widget.querySelector('img')).toBeNull();
    expect(widget.textContent).toContain('<img src=x onerror=alert(1)>');
    fireEvent.click(screen.getByRole('button', { name: 'Добавить виджет' }));
    fireEvent.click(screen.getByRole('button', { name: 'Любимая игра' }));
    fireEvent.click(screen.getByRole('button', { name: 'Dota 2' }));
    expect(screen.queryByRole('button', { name: 'Выбрать игру' })).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'Переместить выше' })[1]);
    save();
    const name = '<img src=x onerror=alert(1)>';
    await waitFor(() =>
      expect(sent.find((request) => request.key === 'PATCH /api/me/settings')?.body).toEqual({
        profileWidgets: JSON.stringify([{ type: 'favorite', games: [{ appId: '570', name: 'Dota 2' }] }, { type: 'wishlist', games: [{ appId: localGameId(name), name }] }]),
      }),
    );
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

  it('uploads a framed avatar and banner of its own and saves both in one look request', async () => {
    signIn();
    const all = { look: true, frame: true, nameplate: true, nameStyle: true, decor: true, nickname: true };
    const urls = [`/uploads/${HEX}.webp`, `/uploads/${'b'.repeat(32)}.webp`];
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, all) });
    routes['POST /api/upload'] = () => ({ status: 200, body: { url: urls.shift() } });
    routes['PATCH /api/guilds/g1/members/me/look'] = (body) => ({ status: 200, body: answer(body as Record<string, string>, all) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Загрузить аватар' }));
    fireEvent.click(screen.getByRole('button', { name: 'Загрузить изображение' }));
    fireEvent.change(screen.getByLabelText('Файл аватара'), { target: { files: [png()] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Обрезать: Аватар' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Загрузить баннер' })).toHaveProperty('disabled', false));
    fireEvent.change(screen.getByLabelText('Файл баннера'), { target: { files: [png()] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Обрезать: Баннер' }));
    await waitFor(() => expect(screen.getAllByText('Своё на этом сервере')).toHaveLength(2));
    expect(addresses.filter((address) => address.includes('/api/upload')).map((address) => new URL(address, 'http://stand').searchParams.get('для'))).toEqual(['лицо', 'витрина']);
    save();
    await waitFor(() => expect(sent.filter((request) => request.key.startsWith('PATCH'))).toEqual([{ key: 'PATCH /api/guilds/g1/members/me/look', body: { avatar: `/uploads/${HEX}.webp`, banner: `/uploads/${'b'.repeat(32)}.webp` } }]));
  });

  it('locks the pictures without the look right', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, { nickname: true }) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    await screen.findByRole('textbox', { name: 'Отображаемое имя' });
    expect(screen.queryByRole('button', { name: 'Загрузить аватар' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Загрузить баннер' })).toBeNull();
    expect(screen.queryByLabelText('Файл аватара')).toBeNull();
  });

  const ALL = { look: true, frame: true, nameplate: true, nameStyle: true, decor: true, nickname: true };
  const lookSaves = () => sent.filter((request) => request.key === 'PATCH /api/guilds/g1/members/me/look').map((request) => request.body);

  it.each([
    ['Изменить бейджик', 'Неон', { nameplate: 'неон' }],
    ['Выбрать рамку аватара', 'Неон', { frame: 'неон' }],
    ['Сменить фон профиля', 'Бездна', { profileBg: 'бездна' }],
    ['Сменить эффект профиля', 'Сакура', { profileEffect: 'сакура' }],
    ['Сменить рамку профиля', 'Неон', { profileFrame: 'неон' }],
    ['Выбрать шрифт, эффект и цвета', 'Моно', { nameStyle: 'моно:градиент:янтарь' }],
  ])('"%s" picks %s into the server look only', async (opener, tile, body) => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, ALL) });
    routes['PATCH /api/guilds/g1/members/me/look'] = (patch) => ({ status: 200, body: answer(patch as Record<string, string>, ALL) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    await screen.findByRole('button', { name: opener });
    pickTile(opener, tile);
    save();
    await waitFor(() => expect(lookSaves()).toEqual([body]));
    expect(writes()).toEqual(['PATCH /api/guilds/g1/members/me/look']);
  });

  it.each([
    ['no frame', null, null],
    ['a frame', '', 'неон'],
  ])('taking the frame off in the picker when the account wears %s sends %j', async (_worn, frame, accountFrame) => {
    signIn({ frame: accountFrame });
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({ frame: 'сакура' }, ALL) });
    routes['PATCH /api/guilds/g1/members/me/look'] = (patch) => ({ status: 200, body: answer(patch as Record<string, string>, ALL) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Выбрать рамку аватара' }));
    const picker = screen.getByRole('dialog', { name: 'Сменить рамку аватара' });
    // The empty choice comes first; a collection is also called "Пусто".
    fireEvent.click(within(picker).getAllByRole('button', { name: 'Пусто' })[0]);
    fireEvent.click(within(picker).getByRole('button', { name: 'Применить' }));
    save();
    await waitFor(() => expect(lookSaves()).toEqual([{ frame }]));
  });

  it('locks the decorations the member may not set, the theme included', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, { ...ALL, frame: false, decor: false }) });
    const { container } = render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    await screen.findByRole('button', { name: 'Изменить бейджик' });
    screen.getByRole('button', { name: 'Выбрать шрифт, эффект и цвета' });
    for (const name of ['Выбрать рамку аватара', 'Сменить фон профиля', 'Сменить эффект профиля', 'Сменить рамку профиля']) expect(screen.queryByRole('button', { name })).toBeNull();
    for (const field of ['frame', 'profileBg', 'profileEffect', 'profileFrame']) {
      expect(container.querySelector(`[data-field="${field}"] .pe-locked`)?.getAttribute('title')).toBe('Свой облик на сервере входит в подписку.');
    }
    for (const name of ['Основной', 'Акцентный']) expect(screen.getByRole('button', { name })).toHaveProperty('disabled', true);
    expect(container.querySelector('.pe-theme')?.getAttribute('title')).toBe('Свой облик на сервере входит в подписку.');
  });

  it('closes an open picker whose field a save answer locked', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, ALL) });
    routes['PATCH /api/guilds/g1/members/me/look'] = (patch) => ({ status: 200, body: answer(patch as Record<string, string>, { ...ALL, nameplate: false }) });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    fireEvent.change(await screen.findByRole('textbox', { name: 'О себе' }), { target: { value: 'здесь' } });
    fireEvent.click(screen.getByRole('button', { name: 'Изменить бейджик' }));
    screen.getByRole('dialog', { name: 'Изменить бейджик' });
    save();
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Изменить бейджик' })).toBeNull());
    expect(lookSaves()).toEqual([{ bio: 'здесь' }]);
  });

  it('takes an answer for another server for an unreadable one', async () => {
    signIn();
    routes['GET /api/guilds/g1/members/me/look'] = () => ({ status: 200, body: answer({}, {}, 'g2') });
    render(<ServerProfileEditor guildId="g1" guildName="Курилка" onBack={() => undefined} />);
    await screen.findByText('Не удалось загрузить данные. Попробуйте ещё раз.');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Повторить' })));
  });
});
