// Pictures of the signed-in frame for a person to look at: 1280×800 and 600×900, both themes, in
// build/shots/ (not part of the repository).
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, it } from 'vitest';
import { control, offClientSignedIn, useHarness } from './harness';
import { solidPng } from './pictures';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const SIZES = [
  { name: 'wide', width: 1280, height: 800 },
  { name: 'narrow', width: 600, height: 900 },
];
const GENERAL = '/channels/910000000000000001/912000000000000001';
const PEOPLE_GENERAL = '/channels/920000000000000001/921000000000000001';

/** Signed in (once for the file) on a window of this size, the stand-in filled by `seed`, then `route` with the gateway up. */
async function signedInAt(size: { width: number; height: number }, route: string, seed = () => control(h.service, 'seed', {})): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  await offClientSignedIn(h);
  await h.page.setViewportSize(size);
  await seed();
  await h.page.goto(`${h.service.origin}${route}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
}

/** The page as it stands, once in the dark theme and once in the light, as `<file>-<theme>.png`. */
async function inBothThemes(file: string, settleMs = 300): Promise<void> {
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.waitForTimeout(settleMs);
    await h.page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}

describe('screenshots of the frame', () => {
  it.each(SIZES)('$name, dark and light', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    await h.page.getByText('Договорились, в девять.').waitFor();
    await inBothThemes(`frame-${name}`);
    if (name === 'narrow') {
      await h.page.getByRole('button', { name: 'Меню' }).click();
      await h.page.waitForTimeout(400);
      await h.page.screenshot({ path: `${SHOTS}/frame-narrow-light-menu.png` });
    }
  });

  // The desktop window's first size: the sidebar is at its medium-window width there.
  it('the desktop window as it first opens, dark and light', async () => {
    await signedInAt({ width: 1200, height: 820 }, GENERAL);
    await h.page.getByText('Договорились, в девять.').waitFor();
    await inBothThemes('frame-default');
  });

  it.each(SIZES)('navigation with a folder, marks and a voice room, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL, async () => {
      await control(h.service, 'seed', {});
      const alice = h.service.state.accounts.get('76561198000000001');
      if (alice) alice.settings = { ...alice.settings, guildRail: [{ kind: 'guild', id: '910000000000000001' }, { kind: 'folder', id: 'f1', name: 'Вечера', color: '#3ba55d', collapsed: false, guildIds: ['910000000000000002', '910000000000000003'] }] };
      await control(h.service, 'guild-banner', { guildId: '910000000000000001', level: 'буст 2', boosts: 9, boostGoal: 14, boostBarShown: true });
    });
    const push = (frame: unknown) => control(h.service, 'gateway/push', { frame });
    await push({ t: 'voice:state', d: { channelId: '912000000000000004', users: [{ id: '76561198000000003', name: 'Вера Лунная' }, { id: '76561198000000004', name: 'Глеб', srvMuted: true, sharing: true }] } });
    const at = new Date().toISOString();
    await push({ t: 'msg:new', d: { guildId: '910000000000000001', message: { id: '99000000000000011', channelId: '912000000000000002', authorId: '76561198000000003', authorName: 'Вера Лунная', content: 'Новости', createdAt: at, mentions: ['76561198000000001'] } } });
    await push({ t: 'msg:new', d: { guildId: '910000000000000001', message: { id: '99000000000000012', channelId: '912000000000000003', authorId: '76561198000000003', authorName: 'Вера Лунная', content: 'Фото', createdAt: at } } });
    if (name === 'narrow') await h.page.getByRole('button', { name: 'Меню' }).click();
    await h.page.getByText('Глеб').first().waitFor();
    await inBothThemes(`navigation-${name}`, 400);
    if (name === 'narrow') return;
    // A person dragged from the room towards the text channels, and the room card on the rail.
    const vera = await h.page.getByRole('button', { name: /Вера Лунная/ }).first().boundingBox();
    if (!vera) return;
    await h.page.mouse.move(vera.x + 30, vera.y + vera.height / 2);
    await h.page.mouse.down();
    await h.page.mouse.move(vera.x + 60, vera.y - 40, { steps: 6 });
    await h.page.screenshot({ path: `${SHOTS}/navigation-voice-drag-light.png` });
    await h.page.mouse.up();
    await h.page.getByRole('treeitem', { name: /Северный клуб/ }).hover();
    await h.page.waitForTimeout(300);
    await h.page.screenshot({ path: `${SHOTS}/navigation-rail-card-light.png` });
  });
});

describe('screenshots of a server still being set up', () => {
  it.each(SIZES)('its first steps in place of the first channel, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL, async () => {
      await control(h.service, 'seed', {});
      const alice = h.service.state.accounts.get('76561198000000001');
      if (alice) alice.settings = { ...alice.settings, hiddenChecklists: [] };
    });
    await h.page.getByText('Добро пожаловать на сервер').waitFor();
    await inBothThemes(`first-steps-${name}`);
  });
});

describe('screenshots of the people screens', () => {
  it.each(SIZES)('members pane, $name', async ({ name, ...size }) => {
    await signedInAt(size, PEOPLE_GENERAL, () => control(h.service, 'seed-people', { members: 300, conversations: 12 }));
    if (name === 'narrow') await h.page.getByRole('button', { name: 'Участники' }).click();
    await h.page.locator('button.member').first().waitFor();
    await inBothThemes(`members-${name}`);
  });
});

describe('screenshots of the kit', () => {
  it.each(SIZES)('a member’s menu with its submenu, $name', async ({ name, ...size }) => {
    await signedInAt(size, PEOPLE_GENERAL, () => control(h.service, 'seed-people', { members: 40, conversations: 4 }));
    if (name === 'narrow') await h.page.getByRole('button', { name: 'Участники' }).click();
    const member = h.page.locator('button.member').nth(2);
    await member.waitFor();
    await member.click({ button: 'right' });
    const menu = h.page.locator('.ctx-menu').first();
    await menu.waitFor();
    const withSub = menu.locator('[aria-haspopup="menu"]').first();
    if ((await withSub.count()) > 0) await withSub.hover();
    await inBothThemes(`menu-${name}`);
  });
});

describe('screenshots of the chat', () => {
  it.each(SIZES)('feed with its bars, reactions and pins, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL, async () => {
      await control(h.service, 'seed', {});
      await control(h.service, 'seed-channel', { channelId: '912000000000000001', count: 300, pinned: [290, 296], crowd: 12 });
    });
    await h.page.locator('.chat-vrow[data-anchor-id]').first().waitFor();
    await h.page.waitForTimeout(800);
    await inBothThemes(`chat-${name}`);
    await h.page.locator('.chat-scroll').hover();
    for (let step = 0; step < 6; step += 1) await h.page.mouse.wheel(0, -500);
    await h.page.waitForTimeout(800);
    await inBothThemes(`chat-${name}-history`);
    if (name === 'wide') {
      await h.page.getByRole('button', { name: 'Перейти к последним сообщениям' }).click();
      await h.page.waitForTimeout(600);
      await h.page.getByRole('button', { name: 'Закреплённые сообщения' }).click();
      await h.page.getByRole('dialog', { name: 'Закреплённые сообщения' }).locator('.pins-row').first().waitFor();
      await inBothThemes('chat-pins');
      await h.page.keyboard.press('Escape');
      await h.page.locator('.reaction-chip', { hasText: '👍' }).last().click({ button: 'right' });
      await h.page.getByRole('dialog', { name: 'Реакции' }).getByRole('listitem').first().waitFor();
      await inBothThemes('chat-reactions');
    }
  });
});

describe('screenshots of home', () => {
  // Broad enough for the activity panel beside the friends page.
  it.each([...SIZES, { name: 'broad', width: 1500, height: 850 }])('conversations and friends, $name', async ({ name, ...size }) => {
    await signedInAt(size, '/channels/@me', () => control(h.service, 'seed-people', { conversations: 70, friends: 12, incoming: 2 }));
    await h.page.getByRole('heading', { name: /В сети — / }).waitFor();
    if (name === 'narrow') {
      await inBothThemes('home-narrow-friends');
      await h.page.getByRole('button', { name: 'К сообщениям' }).click();
    }
    await inBothThemes(`home-${name}`);
  });
});

/** A quiet tone as 16-bit mono WAV. */
const toneWav = (seconds: number): Buffer => pcmWav(8000, 8000 * seconds, (i) => Math.sin(i / 10) * 800);

describe('screenshots of the player', () => {
  it.each(SIZES)('the now-playing panel, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    await h.page.locator('.composer input[type="file"]').setInputFiles([{ name: 'вечерний эфир.wav', mimeType: 'audio/wav', buffer: toneWav(40) }]);
    await h.page.locator('.staging-card:not(.staging-tile)').waitFor({ timeout: 15_000 });
    await h.page.locator('.composer textarea').press('Enter');
    await h.page.getByRole('button', { name: /^Слушать: вечерний эфир\.wav/ }).click({ timeout: 15_000 });
    await h.page.getByRole('region', { name: 'Сейчас играет: вечерний эфир' }).waitFor();
    await inBothThemes(`player-${name}`, 400);
    if (name === 'wide') {
      await h.page.getByRole('button', { name: /^Громкость: \d+ %$/ }).click();
      await h.page.waitForTimeout(200);
      await h.page.locator('.sidebar').screenshot({ path: `${SHOTS}/player-wide-light-volume.png` });
    }
  });
});

describe('screenshots of polls', () => {
  it.each([
    { name: 'wide', width: 1280, height: 800, plus: 'Вложение и опрос' },
    { name: 'narrow', width: 480, height: 900, plus: 'Дополнительные действия' },
  ])('poll cards and the poll dialog, $name', async ({ name, plus, ...size }) => {
    await signedInAt(size, GENERAL);
    const push = (id: string, poll: unknown) =>
      control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { guildId: '910000000000000001', message: { id, channelId: '912000000000000001', authorId: '76561198000000003', authorName: 'Вера Лунная', content: '', kind: 'poll', poll, createdAt: new Date().toISOString() } } } });
    await push('99000000000000021', { question: 'Во сколько собираемся?', options: [{ text: 'в восемь', votes: 3 }, { text: 'в девять', votes: 3 }], multi: false, closesAt: '2026-01-01T00:00:00.000Z', total: 6 });
    await push('99000000000000022', { question: 'Что взять с собой на выезд за город в субботу?', options: [{ text: '🍕 пиццу', votes: 4 }, { text: 'мяч', votes: 1 }, { text: 'гитару и всё, что нужно для песен у костра до самого утра', votes: 2 }], multi: true, closesAt: new Date(Date.now() + 3 * 3_600_000).toISOString(), total: 5, mine: [0, 2] });
    await h.page.getByRole('region', { name: /Опрос: Что взять/ }).waitFor();
    await inBothThemes(`polls-${name}`);
    await h.page.getByRole('button', { name: plus }).click();
    await h.page.getByRole('button', { name: 'Создать опрос' }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Создание опроса' });
    await dialog.getByPlaceholder('Какой вопрос вы хотите задать?').fill('Куда пойдём?');
    await dialog.getByRole('textbox', { name: 'Ответ 1', exact: true }).fill('в кино');
    await dialog.getByRole('combobox', { name: 'Срок' }).selectOption({ label: 'Свой срок…' });
    await dialog.getByRole('textbox', { name: 'Сколько', exact: true }).fill('40');
    await dialog.getByLabel('Единица срока').selectOption({ label: 'дни' });
    await inBothThemes(`poll-dialog-${name}`, 400);
  });

  it.each(SIZES)('the search column and the thread panel, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    await h.page.getByText('Договорились, в девять.').waitFor();
    const field = h.page.getByRole('combobox', { name: 'Поиск по сообщениям' });
    if (name === 'narrow') {
      await h.page.getByRole('button', { name: 'О чате' }).click();
      await h.page.getByRole('menuitem', { name: 'Поиск по сообщениям' }).click();
    } else await h.page.getByRole('button', { name: 'Поиск по сообщениям' }).click();
    await field.fill('девять');
    await field.press('Enter');
    await h.page.locator('.search-card').first().waitFor({ state: 'attached' });
    await inBothThemes(`search-${name}`);
    await h.page.getByRole('button', { name: name === 'narrow' ? 'Назад' : 'Закрыть поиск' }).click();
    await h.page.goto(`${h.service.origin}${GENERAL}?thread=913000000000000001`);
    await h.page.locator('.thread-panel .chat-vrow', { hasText: 'Берём палатки или едем на день?' }).waitFor();
    await inBothThemes(`thread-${name}`);
    await h.page.goto(`${h.service.origin}${GENERAL}`);
    await h.page.locator('main .chat-vrow', { hasText: 'Договорились, в девять.' }).click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Переслать' }).click();
    await h.page.getByRole('dialog', { name: 'Переслать' }).getByRole('option').first().click();
    await inBothThemes(`forward-${name}`);
  });
});

describe('screenshots of attachment editing', () => {
  it.each(SIZES)('the cropper and a sent message\'s attachments, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    const input = h.page.locator('.composer input[type="file"]');
    await input.setInputFiles([
      { name: 'закат.png', mimeType: 'image/png', buffer: solidPng(320, 180, [200, 90, 20]) },
      { name: 'план.txt', mimeType: 'text/plain', buffer: Buffer.from('план') },
    ]);
    await h.page.locator('.staging-card:not(.staging-tile)').nth(1).waitFor({ timeout: 15_000 });
    await h.page.getByRole('button', { name: 'Изменить закат.png' }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Изменить вложение' });
    await dialog.locator('.cropper-frame img').waitFor();
    await dialog.getByRole('radio', { name: 'Обрезать' }).click();
    await inBothThemes(`cropper-${name}`);
    await dialog.getByRole('button', { name: 'Отмена' }).click();
    await h.page.locator('.composer textarea').fill('вложения на правку');
    await h.page.locator('.composer textarea').press('Enter');
    await h.page.locator('.chat-vrow', { hasText: 'вложения на правку' }).locator('.att-file').waitFor({ timeout: 15_000 });
    await h.page.waitForTimeout(500);
    await h.page.locator('.composer textarea').press('ArrowUp');
    await h.page.getByRole('region', { name: '2 вложения в сообщении' }).waitFor();
    await h.page.waitForTimeout(1500);
    await inBothThemes(`message-attachments-${name}`);
  });
});

describe('screenshots of forwarding', () => {
  it.each(SIZES)('the forwarding window with a picture and a failed send, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    await h.page.locator('.composer input[type="file"]').setInputFiles([{ name: 'закат.png', mimeType: 'image/png', buffer: solidPng(320, 180, [200, 90, 20]) }]);
    await h.page.locator('.staging-card:not(.staging-tile)').waitFor({ timeout: 15_000 });
    await h.page.locator('.composer textarea').press('Enter');
    const row = h.page.locator('.chat-vrow').filter({ has: h.page.locator('.att-image[data-state="готово"]') }).last();
    await row.waitFor({ timeout: 15_000 });
    await row.click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Переслать' }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Переслать' });
    await dialog.getByRole('option').first().click();
    await dialog.getByRole('option').nth(1).click();
    await dialog.getByRole('textbox', { name: 'Добавить сообщение (необязательно)' }).fill('посмотрите, какой вечер');
    await dialog.locator('.forward-preview-picture').waitFor();
    await inBothThemes(`forward-${name}`);
    await control(h.service, 'gateway/config', { sendMode: 'silent' });
    await dialog.getByRole('button', { name: 'Отправить' }).click();
    await dialog.getByRole('alert').waitFor({ timeout: 20_000 });
    await inBothThemes(`forward-${name}-unconfirmed`);
    await h.page.keyboard.press('Escape');

    const stored = h.service.state.chat.channels.get('912000000000000001')!.at(-1)!;
    const gone = { url: `/uploads/${'0'.repeat(32)}.webp`, thumbUrl: `/uploads/${'0'.repeat(32)}.webp`, width: 320, height: 180 };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message: { ...stored, id: '999000000000000003', content: '', attachments: [gone], reactions: [], createdAt: new Date().toISOString() } } } });
    await h.page.locator('.chat-vrow', { hasText: 'Картинку не удалось загрузить' }).click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Переслать' }).click();
    await dialog.locator('.forward-preview-line', { hasText: 'Изображение (не открылось)' }).waitFor();
    await inBothThemes(`forward-${name}-unopened`);
  });
});

describe('screenshots of a group and the server menu', () => {
  const ALICE = '76561198000000001';
  const group = () =>
    control(h.service, 'seed', {}).then(() =>
      control(h.service, 'seed-group', { id: 'g-trip', name: 'Поход', createdBy: ALICE, memberIds: [ALICE, '76561198000000002', '76561198000000003', '76561198000000004', '76561198000000005'] }),
    );
  it.each(SIZES)('group members, $name', async ({ name, ...size }) => {
    await signedInAt(size, '/channels/@me/g-trip', group);
    const voice = { id: '76561198000000003', name: 'Вера Лунная', muted: false, deafened: false, sharing: true, cam: true };
    await control(h.service, 'gateway/push', { frame: { t: 'voice:state', d: { channelId: 'g-trip', users: [voice, { id: '76561198000000004', name: 'Глеб', muted: true, deafened: false, sharing: false, cam: false }] } } });
    await h.page.getByRole('button', { name: 'Участники', exact: true }).click();
    await h.page.getByRole('list', { name: 'Участники группы' }).getByRole('heading', { name: 'В разговоре — 2' }).waitFor();
    await inBothThemes(`group-members-${name}`);
  });

  it.each(SIZES)('server menu from the head, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    if (name === 'narrow') await h.page.getByRole('button', { name: 'Меню' }).click();
    // The head is a static title until the server has loaded; only the loaded head opens the menu.
    await h.page.locator('button.guild-title').click();
    await h.page.getByRole('menu').waitFor();
    await inBothThemes(`server-head-menu-${name}`);
  });
});

describe('screenshots of the emoji picker', () => {
  /** A picture uploaded as the signed-in user, for a custom emoji's address. */
  const uploaded = (rgb: [number, number, number]) =>
    h.page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
      const form = new FormData();
      form.append('file', new Blob([bytes], { type: 'image/png' }), 'emoji.png');
      const answer = await fetch('/api/upload?для=эмодзи', { method: 'POST', body: form, credentials: 'include' });
      return ((await answer.json()) as { url: string }).url;
    }, solidPng(64, 64, rgb).toString('base64'));

  it.each(SIZES)('with another server\'s emoji, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL, async () => {
      await control(h.service, 'seed', {});
      const alice = h.service.state.accounts.get('76561198000000001') as { level?: string } | undefined;
      if (alice) alice.level = 'подписка';
    });
    const other = h.service.state.guilds.get('910000000000000002') as { emoji?: unknown[] } | undefined;
    if (other) {
      other.emoji = [
        { id: 'kino0000001', name: 'popcorn', url: await uploaded([230, 180, 40]), frozen: false },
        { id: 'kino0000002', name: 'ticket', url: await uploaded([200, 60, 80]), frozen: false },
      ];
    }
    await h.page.getByRole('button', { name: 'Выбрать эмодзи' }).click();
    const picker = h.page.getByRole('dialog', { name: 'Выбор эмодзи' });
    // The standard set has a :popcorn: too; the other server's one sits in that server's section.
    await picker.getByRole('region', { name: 'Кино по пятницам' }).getByRole('button', { name: ':popcorn:' }).waitFor();
    await inBothThemes(`emoji-others-${name}`);
    await picker.getByRole('searchbox', { name: 'Поиск эмодзи' }).fill('t');
    await picker.getByRole('region', { name: 'Другие серверы' }).waitFor();
    await inBothThemes(`emoji-others-search-${name}`);
  });
});

describe('screenshots of a lost link', () => {
  it.each(SIZES)('the connection details, $name', async ({ name, ...size }) => {
    await signedInAt(size, GENERAL);
    await control(h.service, 'gateway/drop', { holdMs: 40_000 });
    const pill = h.page.getByRole('button', { name: /: подробнее$/ });
    await pill.waitFor({ timeout: 30_000 });
    await pill.click();
    await h.page.getByRole('dialog', { name: 'Нет связи с сервером' }).waitFor();
    await inBothThemes(`connection-details-${name}`);
  });
});

describe('screenshots of the quick audio menu', () => {
  it('the microphone\'s and the sound\'s, wide', async () => {
    await signedInAt(SIZES[0], GENERAL);
    await h.page.getByRole('button', { name: 'Настройки микрофона' }).click();
    const menu = h.page.getByRole('menu', { name: 'Настройки микрофона' });
    await menu.waitFor();
    await menu.getByRole('menuitem', { name: /Профиль ввода/ }).hover();
    await h.page.getByRole('menuitemradio', { name: 'Студия' }).waitFor();
    await inBothThemes('audio-menu-input');
    await h.page.getByRole('button', { name: 'Настройки вывода' }).click();
    await h.page.getByRole('menu', { name: 'Настройки вывода' }).waitFor();
    await inBothThemes('audio-menu-output');
  });
});

describe('screenshots of the phone\'s own sheet', () => {
  it('"Ваш профиль" on a phone', async () => {
    await signedInAt(SIZES[1], GENERAL);
    await h.page.getByRole('button', { name: 'Меню' }).click();
    await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await h.page.getByRole('dialog', { name: 'Ваш профиль' }).waitFor();
    await inBothThemes('own-sheet-narrow', 400);
  });
});
