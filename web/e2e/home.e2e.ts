// Home against the stand-in: the conversation list with its previews and times, its virtual mode
// past 60 conversations with the jump pill to an unread row far below, and the friends page.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, freshSignedIn, useHarness } from './harness';

const h = useHarness();
const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const conversations = () => h.page.getByRole('list', { name: 'Личные сообщения' });
const dmId = (index: number) => `dm${String(index).padStart(17, '0')}`;

async function seeded(body: Record<string, number>): Promise<void> {
  await freshSignedIn(h);
  await frame().waitFor();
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
