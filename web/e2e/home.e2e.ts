// Home against the stand-in: the conversation list with its previews and times, its virtual mode
// past 60 conversations with the jump pill to an unread row far below, and the friends page.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const conversations = () => h.page.getByRole('list', { name: 'Личные сообщения' });
const dmId = (index: number) => `dm${String(index).padStart(17, '0')}`;

async function seeded(body: Record<string, number>): Promise<void> {
  await signedInAgain(h);
  await control(h.service, 'seed-people', body);
  await h.page.reload();
  await frame().waitFor();
}

describe('conversation list', () => {
  beforeEach(() => seeded({ conversations: 61 }));

  it('shows previews and times, renders only a window of 61 rows, and reaches a far unread row through its pill', async () => {
    const { page } = h;
    const first = conversations().locator('.dm-row').first();
    await first.waitFor();
    expect(await first.locator('.dm-preview').textContent()).toBe('Борис: Сообщение номер 1');
    expect(await first.locator('.dm-time').textContent()).toMatch(/^(\d\d:\d\d|Вчера)$/);
    expect(await conversations().locator('.dm-row').count()).toBeLessThan(61);

    const far = dmId(61);
    const message = { id: '17100000000000001', channelId: far, authorId: '76561199000100061', authorName: 'Федя 0061', content: 'Ты тут?', createdAt: new Date().toISOString() };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message } } });
    const pill = page.getByRole('button', { name: 'Новые непрочитанные ниже' });
    await pill.click();
    const row = conversations().locator(`.dm-row[data-unread="true"]`);
    await expect.poll(() => row.evaluate((element) => {
      const box = element.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight;
    })).toBe(true);
    await row.click();
    await expect.poll(() => page.evaluate(() => location.pathname)).toBe(`/channels/@me/${far}`);
    // On a wide window the conversation's own head has the call button.
    await page.locator('.chat-head').getByRole('button', { name: 'Позвонить' }).waitFor();
  });
});

describe('friends page', () => {
  beforeEach(() => seeded({ friends: 3, incoming: 1 }));

  it('lists friends online first, takes a request, and sends one by search', async () => {
    const { page } = h;
    const friends = page.getByRole('region', { name: 'Друзья' });
    await friends.getByRole('heading', { name: 'В сети — 2' }).waitFor();
    await page.evaluate(() => new Promise(requestAnimationFrame));
    await friends.getByRole('tab', { name: /Все/ }).click();
    await friends.getByRole('heading', { name: 'Всего друзей — 3' }).waitFor();
    await friends.getByRole('tab', { name: /Ожидание/ }).click();
    await friends.getByRole('button', { name: 'Принять Даша 0004' }).click();
    await friends.getByText('Заявок нет.').waitFor();
    await friends.getByRole('button', { name: 'Добавить в друзья' }).click();
    await friends.getByPlaceholder('Имя, ссылка Steam или 7656119…').fill('Борис');
    await friends.getByRole('button', { name: 'Добавить', exact: true }).first().click();
    await friends.getByRole('status').filter({ hasText: 'Заявка отправлена!' }).waitFor();
  });
});

describe('a long friends list', () => {
  beforeEach(() => seeded({ friends: 70 }));

  it('renders only a window of 70 friends and reaches the last one by scrolling', async () => {
    const friends = h.page.getByRole('region', { name: 'Друзья' });
    await friends.getByRole('tab', { name: /Все/ }).click();
    await friends.getByRole('heading', { name: 'Всего друзей — 70' }).waitFor();
    expect(await friends.locator('.friend-row').count()).toBeLessThan(70);
    await friends.locator('.friends-body').evaluate((element) => element.scrollTo(0, element.scrollHeight));
    // Offline friends (the even ones) come last, sorted by name: Ульяна 0058 ends the list.
    await friends.getByText('Ульяна 0058').waitFor();
  });
});

describe('friends page on a phone', () => {
  const ALICE = '76561198000000001';
  const BORIS = '76561198000000002';
  const FIRST_FRIEND = '76561199000200001';

  beforeEach(async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await signedInAgain(h);
    await control(h.service, 'seed-people', { friends: 3, incoming: 1 });
    await control(h.service, 'steam-friends', { steamId64: ALICE, ids: [FIRST_FRIEND, BORIS] });
    await h.page.reload();
    await frame().waitFor();
  });

  it('leaves the requests tab for its hub, copies the profile link, finds Steam friends and goes back', async () => {
    const { page } = h;
    // Granting some permissions denies the rest, and a denied microphone raises its notice over the page.
    await h.context.grantPermissions(['clipboard-read', 'clipboard-write', 'microphone']);
    const friends = page.getByRole('region', { name: 'Друзья' });
    await friends.getByRole('tab', { name: /Ожидание/ }).click();
    await page.setViewportSize({ width: 390, height: 800 });

    await friends.getByRole('heading', { name: 'Друзья', level: 1 }).waitFor();
    expect(await friends.getByRole('tab', { name: /Ожидание/ }).count()).toBe(0);
    expect(await friends.getByRole('tab', { name: /В сети/ }).getAttribute('aria-selected')).toBe('true');
    await friends.getByRole('button', { name: 'Принять Даша 0004' }).waitFor();

    await friends.getByRole('button', { name: 'Копировать ссылку' }).click();
    await friends.getByRole('button', { name: 'Скопировано' }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(`${h.service.origin}/u/${ALICE}`);

    await friends.getByRole('button', { name: 'Найдите своих друзей' }).click();
    await friends.getByRole('heading', { name: 'Найдите своих друзей', level: 1 }).waitFor();
    await friends.getByRole('heading', { name: 'Друзья из Steam — 1' }).waitFor();
    await friends.getByRole('button', { name: 'Добавить Борис' }).click();
    await friends.getByText('отправлено').waitFor();

    await friends.getByRole('button', { name: 'Назад к друзьям' }).click();
    await friends.getByRole('button', { name: 'Добавить по имени пользователя' }).click();
    await friends.getByRole('heading', { name: 'Добавить по имени', level: 1 }).waitFor();
    await friends.getByRole('button', { name: 'Назад к друзьям' }).click();
    await friends.getByRole('button', { name: 'К сообщениям' }).click();
    await page.locator('.app-frame[data-drawer="left"]').waitFor();
    await page.getByRole('navigation', { name: 'Главная' }).getByRole('button', { name: 'Добавить друзей' }).click();
    await friends.getByRole('heading', { name: 'Найдите своих друзей', level: 1 }).waitFor();
    expect(await page.locator('.app-frame[data-drawer]').count()).toBe(0);
  });
});
