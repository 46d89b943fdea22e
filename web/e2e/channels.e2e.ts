// The channel list against the stand-in's lived-in server: blocks in order with their marks from
// gateway frames, a refused entry, a manager's drag and creation answered by the stand-in's frames,
// voice rooms with their occupants and the age gate of an 18+ channel.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, feedSettled, signedInAgain, standRecord, useHarness } from './harness';
import { dragAbove } from './rowDrag';

const h = useHarness();
const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';
const PHOTO = '912000000000000003';
const LOUNGE = '912000000000000004';
const VERA = '76561198000000003';

type Channel = { id: string; name: string; pinned?: boolean; nsfw?: boolean; position: number; categoryId: string | null };
const club = () => h.service.state.guilds.get(GUILD) as unknown as { channels: Channel[]; channelPerms?: Record<string, number> };
const list = () => h.page.getByRole('navigation', { name: 'Каналы сервера Северный клуб' });
const names = () => list().locator('.channel-name').allTextContents();
const row = (name: string) => list().locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: name }) });

async function openClub(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await row('общий').locator('.channel[data-active="true"]').waitFor();
  // A scroll anywhere closes an open menu: the feed's opening comes to rest before one is opened.
  await h.page.locator('.chat-scroll').waitFor();
  await feedSettled(h.page);
}

const push = (frame: unknown) => control(h.service, 'gateway/push', { frame });
const message = (id: string, channelId: string, content: string, mentions: string[] = []) => ({
  t: 'msg:new',
  d: { guildId: GUILD, message: { id, channelId, authorId: '76561198000000003', authorName: 'Вера Лунная', content, createdAt: new Date().toISOString(), ...(mentions.length > 0 ? { mentions } : {}) } },
});

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
});

describe('channel list', () => {
  it('shows pinned channels first, then each category in order, with unread and mention marks from frames', async () => {
    club().channels.find((channel) => channel.id === PHOTO)!.pinned = true;
    await openClub();
    await list().getByRole('heading', { name: 'Закреплённые' }).waitFor();
    expect(await names()).toEqual(['фото', 'общий', 'новости', 'Гостиная']);
    await push(message('99000000000000001', NEWS, 'Свежие новости'));
    await push(message('99000000000000002', PHOTO, 'Алиса, глянь', [ALICE]));
    await row('новости').locator('.channel[data-unread="true"] .unread-badge', { hasText: '1' }).waitFor();
    await row('фото').locator('.channel[data-mentioned="true"] .mention-badge', { hasText: '@' }).waitFor();
    expect(await row('общий').locator('.channel').getAttribute('data-unread')).toBeNull();
  });

  it('a locked channel refuses with its toast and does not navigate', async () => {
    club().channelPerms = { [NEWS]: 0 };
    await openClub();
    // The row is marked disabled for assistive technology, yet a click still reaches it.
    await row('новости').locator('.channel[data-locked="true"]').click({ force: true });
    await h.page.getByText('Канал закрыт для вас').first().waitFor();
    expect(await row('общий').locator('.channel').getAttribute('data-active')).toBe('true');
    expect(new URL(h.page.url()).pathname).toBe(`/channels/${GUILD}/${GENERAL}`);
  });

  it('a manager drags a channel above another and the stand-in layout frame re-renders the list', async () => {
    await openClub();
    await dragAbove(h.page, row('фото'), row('общий'));
    await expect.poll(names).toEqual(['фото', 'общий', 'новости', 'Гостиная']);
    await expect.poll(() => club().channels.find((channel) => channel.id === PHOTO)?.position).toBe(0);
    // The click that ends the drag opened nothing.
    expect(await row('общий').locator('.channel').getAttribute('data-active')).toBe('true');
  });

  it('creating a channel sends the create call and the new row appears from its frame', async () => {
    await openClub();
    await list().getByRole('button', { name: 'Создать канал', exact: true }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Создать канал' });
    await dialog.getByPlaceholder('название-канала').fill('планы');
    await dialog.getByRole('button', { name: 'Создать канал' }).click();
    await row('планы').waitFor();
    await dialog.waitFor({ state: 'detached' });
    const log = await standRecord<{ method: string; path: string }[]>(h.service, 'log');
    expect(log.filter((entry) => entry.method === 'POST' && entry.path === `/api/guilds/${GUILD}/channels`)).toHaveLength(1);
  });

  it('a voice room shows its occupants from voice:state and folds them into faces', async () => {
    await openClub();
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [{ id: '76561198000000003', name: 'Вера Лунная' }, { id: '76561198000000004', name: 'Глеб', srvMuted: true }] } });
    const room = row('Гостиная');
    await room.getByRole('button', { name: /Вера Лунная/ }).waitFor();
    await room.getByRole('button', { name: /Глеб/ }).getByLabel('Микрофон отключён модератором').waitFor();
    await room.locator('.channel').hover();
    await room.getByRole('button', { name: 'Свернуть участников «Гостиная»' }).click();
    await room.locator('.folded-faces[data-tip="Вера Лунная, Глеб"]').waitFor();
    expect(await room.locator('.voice-members').count()).toBe(0);
  });

  it('at the desktop window\'s first size names are whole, and hidden tools unfold for the pointer and the keyboard', async () => {
    await h.page.setViewportSize({ width: 1200, height: 820 });
    try {
      await openClub();
      const whole = (target: ReturnType<typeof list>) => target.evaluate((element) => element.scrollWidth <= element.clientWidth);
      const width = async (target: ReturnType<typeof list>) => (await target.boundingBox())?.width ?? 0;
      const title = h.page.locator('.guild-title h2');
      const roomName = row('Гостиная').locator('.channel-name');
      const tools = row('Гостиная').locator('.channel-tools');
      const chat = row('Гостиная').getByRole('button', { name: 'Открыть чат канала «Гостиная»' });
      const invite = list().getByRole('button', { name: 'Пригласить на сервер' });
      await h.page.mouse.move(700, 400);
      expect([await whole(title), await whole(roomName), await width(tools), await width(invite)]).toEqual([true, true, 0, 0]);
      await row('Гостиная').locator('.channel').hover();
      expect(await width(chat)).toBe(22);
      await h.page.locator('.guild-title').hover();
      expect(await width(invite)).toBe(28);
      await h.page.mouse.move(700, 400);
      await row('Гостиная').locator('.channel').focus();
      await h.page.keyboard.press('Tab');
      expect(await chat.evaluate((element) => element === document.activeElement)).toBe(true);
      expect(await width(chat)).toBe(22);
    } finally {
      // Back to the window the other tests of this file start in.
      await h.page.setViewportSize({ width: 1280, height: 720 });
    }
  });

  it('an 18+ channel shows the age gate until accepted', async () => {
    club().channels.find((channel) => channel.id === NEWS)!.nsfw = true;
    await openClub();
    await row('новости').locator('.channel').click();
    const gate = h.page.getByRole('region', { name: 'Канал для взрослых' });
    await gate.waitFor();
    expect(await h.page.getByText('Обновили правила сервера — загляните.').count()).toBe(0);
    await gate.getByRole('button', { name: 'Открыть канал' }).click();
    await h.page.getByText('Обновили правила сервера — загляните.').waitFor();
    await gate.waitFor({ state: 'detached' });
  });

  it('a manager drags a person between voice rooms: a full room refuses with its toast, a free one takes them from the stand-in frames', async () => {
    const room = (id: string, name: string, position: number, userLimit?: number) => ({ id, guildId: GUILD, categoryId: null, type: 'voice', name, position, topic: null, ...(userLimit ? { userLimit } : {}) });
    club().channels.push(room('912000000000000008', 'Тесная', 8, 1) as Channel, room('912000000000000009', 'Сцена', 9) as Channel);
    await openClub();
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [{ id: VERA, name: 'Вера Лунная' }, { id: '76561198000000004', name: 'Глеб' }] } });
    await push({ t: 'voice:state', d: { channelId: '912000000000000008', users: [{ id: '76561198000000005', name: 'Дина Сокол' }] } });
    const vera = row('Гостиная').getByRole('button', { name: /Вера Лунная/ });
    const dragOnto = async (target: string, check: (ghost: string) => Promise<void>) => {
      const from = await vera.boundingBox();
      const to = await row(target).locator('.channel').boundingBox();
      if (!from || !to) throw new Error('rows are not on screen');
      await h.page.mouse.move(from.x + 30, from.y + from.height / 2);
      await h.page.mouse.down();
      await h.page.mouse.move(to.x + 40, to.y + to.height / 2, { steps: 10 });
      await check((await h.page.locator('.voice-drag-ghost').textContent()) ?? '');
      expect(await h.page.evaluate(() => document.body.dataset.voiceDrag)).toBe('1');
      await h.page.mouse.up();
      expect(await h.page.evaluate(() => document.body.dataset.voiceDrag)).toBeUndefined();
    };

    await dragOnto('Тесная', async (ghost) => {
      expect(ghost).toContain('Комната заполнена — 1 из 1');
      expect(await row('Тесная').getAttribute('data-voice-drop')).toBe('no');
    });
    await h.page.getByText('Комната заполнена — 1 из 1').first().waitFor();
    const moves = async () => (await standRecord<{ method: string; path: string }[]>(h.service, 'log')).filter((entry) => entry.path.endsWith('/voice-move'));
    expect(await moves()).toEqual([]);

    await dragOnto('Сцена', async (ghost) => {
      expect(ghost).toContain('→ Сцена');
      expect(await row('Сцена').getAttribute('data-voice-drop')).toBe('ok');
    });
    await row('Сцена').getByRole('button', { name: /Вера Лунная/ }).waitFor();
    expect(await row('Гостиная').getByRole('button', { name: /Вера Лунная/ }).count()).toBe(0);
    expect(await moves()).toEqual([expect.objectContaining({ method: 'POST', path: `/api/channels/${LOUNGE}/voice-move` })]);
    // The click that ended the drag opened no profile card.
    expect(await h.page.getByRole('dialog').count()).toBe(0);
  });

  it('the voice member menu offers the moderator the room items for a person in the room', async () => {
    await openClub();
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [{ id: VERA, name: 'Вера Лунная' }] } });
    await row('Гостиная').getByRole('button', { name: /Вера Лунная/ }).click({ button: 'right' });
    const menu = h.page.getByRole('menu', { name: 'Вера Лунная' });
    await menu.waitFor();
    const items = await menu.getByRole('menuitem').allTextContents();
    expect(items).toEqual(expect.arrayContaining(['Открыть профиль', 'Заглушить для всех', 'Отключить звук участнику', 'Переместить в канал', 'Отключить от звонка', 'Забанить']));
    await h.page.mouse.click(5, 5);
    await menu.waitFor({ state: 'detached' });
  });

  it('a server whose level unlocks a banner shows it from the header read, keeps its path and shows the boost bar', async () => {
    await control(h.service, 'guild-banner', { guildId: GUILD, level: 'буст 2', boosts: 9, boostGoal: 14, boostBarShown: true });
    const banner = (club() as unknown as { banner: string }).banner;
    await openClub();
    const picture = list().locator('.guild-banner img').first();
    await expect.poll(() => picture.evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth)).toBe(480);
    expect(await picture.getAttribute('src')).toBe(banner);
    expect(await h.page.evaluate(() => JSON.parse(localStorage.getItem('quoval_guild_banners') ?? '{}'))).toEqual({ [GUILD]: banner });
    const bar = list().getByRole('button', { name: 'Бусты сервера: 9 из 14 бустов' });
    await bar.waitFor();
    const log = await standRecord<{ method: string; path: string }[]>(h.service, 'log');
    expect(log.filter((entry) => entry.path === `/api/guilds/${GUILD}/profile`)).toHaveLength(1);
  });

  it('the head offers invites and settings with the waiting requests, and events show on the button and on their room', async () => {
    for (const userId of ['76561198000000007', '76561198000000008']) await control(h.service, 'seed-join-request', { guildId: GUILD, userId });
    await h.page.goto(`${h.service.origin}/channels/@me`);
    const startsAt = new Date(Date.now() + 2 * 60 * 60_000);
    const created = await h.page.evaluate(
      async ({ guild, room, at }) => (await fetch(`/api/guilds/${guild}/events`, { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ draft: { kind: 'voice', name: 'Киновечер', startsAt: at, channelId: room } }) })).status,
      { guild: GUILD, room: LOUNGE, at: startsAt.toISOString() },
    );
    expect(created).toBe(201);
    await openClub();
    await list().getByRole('button', { name: 'Пригласить на сервер' }).waitFor();
    await list().getByRole('button', { name: 'Настройки сервера — заявок на рассмотрении: 2' }).waitFor();
    const time = startsAt.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
    // Late in the evening two hours ahead is already tomorrow.
    const today = startsAt.toDateString() === new Date().toDateString();
    const chip = row('Гостиная').locator('.room-event-chip');
    expect(await chip.textContent()).toBe(today ? time : `Завтра ${time}`);
    expect(await chip.getAttribute('aria-label')).toMatch(/^Событие «Киновечер» — /);
    await list().getByRole('button', { name: /^1 мероприятие/ }).waitFor();
    await row('Гостиная').locator('.channel').hover();
    await row('Гостиная').getByRole('button', { name: 'Пригласить в «Гостиная»' }).click();
    await expect.poll(() => row('Гостиная').getAttribute('data-invite-open')).toBe('true');
  });

  it('the channel menu mutes a channel and enters a room without its entrance sound, telling why when the service refuses', async () => {
    await openClub();
    await row('новости').locator('.channel').click({ button: 'right' });
    const menu = h.page.getByRole('menu', { name: 'новости' });
    await menu.getByRole('menuitem', { name: 'Заглушить канал' }).hover();
    await h.page.getByRole('menuitem', { name: 'Пока не включу' }).click();
    await row('новости').locator('.channel[data-muted="true"]').waitFor();

    await control(h.service, 'script', { method: 'POST', path: '/api/soundboard/entrance/skip', status: 403, body: { error: 'entrance-locked' } });
    await row('Гостиная').locator('.channel').click({ button: 'right' });
    await h.page.getByRole('menu', { name: 'Гостиная' }).getByRole('menuitem', { name: 'Войти без звука входа' }).click();
    await h.page.getByText('Не вышло войти без звука: Звук входа доступен с подпиской.').waitFor();
    const skips = (await standRecord<{ method: string; path: string }[]>(h.service, 'log')).filter((entry) => entry.path === '/api/soundboard/entrance/skip');
    expect(skips).toHaveLength(1);
  });

  it('the title of the head opens the server menu below it and a second click closes it; its create item opens the channel window', async () => {
    await openClub();
    const title = list().locator('.guild-title');
    // A banner that arrives late moves the title down; the menu is placed where the title was at the click.
    let lastTop: number | undefined;
    await expect
      .poll(async () => {
        const top = (await title.boundingBox())?.y;
        const settled = top !== undefined && top === lastTop;
        lastTop = top;
        return settled;
      }, { interval: 250 })
      .toBe(true);
    await title.click();
    const menu = h.page.getByRole('menu', { name: 'Северный клуб' });
    for (const label of ['Профиль сервера', 'Буст сервера', 'Пригласить на сервер', 'Настройки сервера', 'Создать раздел', 'Удалить сервер']) await menu.getByRole('menuitem', { name: label }).waitFor();
    await menu.getByRole('menuitemcheckbox', { name: 'Скрыть заглушённые каналы' }).waitFor();
    // The menu grows in from a slightly smaller scale; it is measured once it has settled.
    await menu.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
    const [below, box] = await Promise.all([title.boundingBox(), menu.boundingBox()]);
    expect(Math.round((box?.y ?? 0) - ((below?.y ?? 0) + (below?.height ?? 0)))).toBe(6);
    expect(Math.round(box?.width ?? 0)).toBe(276);
    await title.click();
    await menu.waitFor({ state: 'detached' });
    await title.click();
    await menu.getByRole('menuitem', { name: 'Создать канал' }).click();
    await h.page.getByRole('dialog', { name: 'Создать канал' }).waitFor();
  });

  it('resting on a voice room asks for its grant ahead once, and not for a room the user may not enter', async () => {
    const prewarms = async (channelId: string) => (await standRecord<{ method: string; path: string }[]>(h.service, 'log')).filter((entry) => entry.method === 'POST' && entry.path === `/api/channels/${channelId}/voice-token/prewarm`).length;
    const [CLOSED, SECOND] = ['912000000000000019', '912000000000000020'];
    const room = (id: string, name: string, position: number) => ({ id, guildId: GUILD, categoryId: '911000000000000002', type: 'voice', name, position, topic: null });
    club().channels.push(room(CLOSED, 'Закрытая', 8), room(SECOND, 'Вторая', 9));
    // Seeing the room without the right to connect.
    club().channelPerms = { [CLOSED]: 1024 };
    for (const id of [LOUNGE, SECOND]) await control(h.service, 'script', { method: 'POST', path: `/api/channels/${id}/voice-token/prewarm`, body: { url: 'wss://room.invalid/', token: 'a.b.c' } });
    await openClub();
    await row('Закрытая').locator('.channel').hover();
    await row('Гостиная').locator('.channel').hover();
    await expect.poll(() => prewarms(LOUNGE)).toBe(1);
    await row('общий').locator('.channel').hover();
    await row('Гостиная').locator('.channel').hover();
    await row('Вторая').locator('.channel').hover();
    await expect.poll(() => prewarms(SECOND)).toBe(1);
    expect([await prewarms(LOUNGE), await prewarms(CLOSED)]).toEqual([1, 0]);
  });
});
