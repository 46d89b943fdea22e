// Message search against the stand-in: pages of 25 with "Показать ещё", the rate refusal with its
// wait, jumps to a found message and into a thread, and the history per account.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const ALICE = '76561198000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const field = () => h.page.getByRole('combobox', { name: 'Поиск по сообщениям' });
const column = () => h.page.locator('.chat-search-column');

/** Adds `count` messages with `word` to the channel, oldest first, a day ago and earlier. */
function addMessages(word: string, count: number, startAt = Date.now() - 86_400_000 * 3, author = { id: ALICE, name: 'Алиса' }) {
  const list = h.service.state.chat.channels.get(GENERAL) ?? [];
  for (let index = 0; index < count; index += 1) {
    const at = startAt + index * 60_000;
    list.push({ id: String(at * 1000 + index).padStart(17, '0'), channelId: GENERAL, authorId: author.id, authorName: author.name, content: `${word} номер ${index}`, createdAt: new Date(at).toISOString() });
  }
  list.sort((a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : 1));
  h.service.state.chat.channels.set(GENERAL, list);
}

async function openSearch() {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await frame().waitFor();
  await h.page.getByRole('button', { name: 'Поиск по сообщениям' }).click();
  await field().waitFor();
}

async function search(text: string) {
  await field().fill(text);
  await field().press('Enter');
}

beforeEach(async () => {
  await seededSignedIn(h);
});

describe('message search', () => {
  it('25 results offer "Показать ещё", which asks with before=<last id>; 24 do not', async () => {
    addMessages('палатка', 30);
    addMessages('костёр', 24);
    await openSearch();
    const asked: string[] = [];
    h.page.on('request', (request) => {
      if (request.url().includes('/search')) asked.push(request.url());
    });
    await search('палатка');
    await column().getByRole('heading', { name: '25+ результатов' }).waitFor();
    const cards = column().locator('.search-card');
    expect(await cards.count()).toBe(25);
    const last = await cards.last().getAttribute('data-message-id');
    await column().getByRole('button', { name: 'Показать ещё' }).click();
    await column().getByRole('heading', { name: '30 результатов' }).waitFor();
    expect(new URL(asked.at(-1)!).searchParams.get('before')).toBe(last);
    expect(await column().getByRole('button', { name: 'Показать ещё' }).count()).toBe(0);

    await search('костёр');
    await column().getByRole('heading', { name: '24 результата' }).waitFor();
    expect(await column().getByRole('button', { name: 'Показать ещё' }).count()).toBe(0);
    expect(await column().locator('.search-card mark').first().textContent()).toBe('костёр');
  });

  it("a card wears its author's look from the member list: the server tag beside the name", async () => {
    addMessages('рюкзак', 1, undefined, { id: '76561198000000002', name: 'Борис' });
    await openSearch();
    await search('рюкзак');
    const card = column().locator('.search-card').first();
    await card.waitFor();
    expect(await card.locator('.search-card-author').textContent()).toBe('Борис');
    expect(await card.locator('.server-tag').textContent()).toContain('СЕВ');
  });

  it('a 429 shows its text with the wait, and "Повторить" runs again', async () => {
    await openSearch();
    h.service.state.config.searchLimit = 0;
    await search('привет');
    await column().getByText(/^Поиск просят слишком часто\. Подождите \d+ с и повторите — это не значит, что сообщений нет\.$/).waitFor();
    await column().getByRole('heading', { name: 'Поиск не отработал' }).waitFor();
    h.service.state.config.searchLimit = undefined;
    await column().getByRole('button', { name: 'Повторить' }).click();
    await column().getByRole('heading', { name: /результат/ }).waitFor();
  });

  it('a result jumps to its message; a thread result opens the thread', async () => {
    await control(h.service, 'seed-channel', { channelId: GENERAL, count: 300 });
    addMessages('редкое-слово', 1, Date.now() - 86_400_000 * 30);
    await openSearch();
    await search('редкое-слово');
    await column().locator('.search-card').first().click();
    await h.page.locator('.chat-vrow', { hasText: 'редкое-слово номер 0' }).waitFor();

    await search('палатки');
    await column().getByRole('heading', { name: 'Канал «общий», ветка «Поход в субботу»' }).waitFor();
    await column().getByRole('button', { name: 'Перейти к сообщению: Канал «общий», ветка «Поход в субботу»' }).click();
    await h.page.waitForURL(/\?thread=913000000000000001/);
    await h.page.locator('.thread-panel').getByText('Берём палатки или едем на день?', { exact: true }).waitFor();
  });

  it('the history offers the last searches of this scope, newest first, and is gone after sign-out', async () => {
    await openSearch();
    await search('первый поиск');
    await column().getByRole('heading', { name: 'Ничего не нашлось' }).waitFor();
    await search('второй поиск');
    await field().fill('');
    await field().focus();
    const history = h.page.getByRole('group', { name: 'История' });
    await history.waitFor();
    expect(await history.getByRole('option').allTextContents()).toEqual(['второй поиск', 'первый поиск']);
    const key = `quoval.search.history.${ALICE}`;
    expect(Object.keys(JSON.parse((await h.page.evaluate((name) => localStorage.getItem(name), key))!))).toEqual([GUILD]);
    await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await h.page.getByRole('button', { name: 'Выйти' }).click();
    await h.page.waitForURL(`${h.service.origin}/login`);
    expect(await h.page.evaluate((name) => localStorage.getItem(name), key)).toBeNull();
  });

  it('a shown result follows an edit and leaves on delete; after the connection drops it is stale', async () => {
    addMessages('рюкзак', 3);
    await openSearch();
    await search('рюкзак');
    await column().getByRole('heading', { name: '3 результата' }).waitFor();
    const cards = column().locator('.search-card');
    const [first, second] = await cards.evaluateAll((list) => list.map((card) => card.getAttribute('data-message-id')!));
    const stored = h.service.state.chat.channels.get(GENERAL)!.find((message: { id: string }) => message.id === first);
    await control(h.service, 'gateway/push', { frame: { t: 'msg:edit', d: { message: { ...stored, content: 'рюкзак уже собран', edited: true } } } });
    await column().locator(`[data-message-id="${first}"]`, { hasText: 'рюкзак уже собран' }).waitFor();
    await control(h.service, 'gateway/push', { frame: { t: 'msg:delete', d: { channelId: GENERAL, id: second } } });
    await column().locator(`[data-message-id="${second}"]`).waitFor({ state: 'detached' });
    expect(await cards.count()).toBe(2);

    await h.context.setOffline(true);
    try {
      await column().getByText('Выдача устарела: связь прервалась.').waitFor();
      expect(await column().locator('.search-card-jump').first().isDisabled()).toBe(true);
    } finally {
      await h.context.setOffline(false);
    }
    await frame().waitFor();
    // The frames above changed only the page's copy; the stand-in still holds all three.
    await column().getByRole('button', { name: 'Повторить поиск' }).click();
    await column().getByRole('heading', { name: '3 результата' }).waitFor();
    expect(await column().getByText('Выдача устарела: связь прервалась.').count()).toBe(0);
  });

  it('the filters window finds people through the service and shows its refusal with the wait', async () => {
    await openSearch();
    await search('привет');
    await column().getByRole('button', { name: 'Фильтры' }).click();
    const from = h.page.getByRole('combobox', { name: 'От' });
    await from.fill('лунная');
    const options = h.page.getByRole('listbox', { name: 'От' }).getByRole('option');
    await options.filter({ hasText: 'Вера Лунная' }).waitFor();
    await options.filter({ hasText: 'Вера Лунная' }).click();
    await h.page.getByRole('button', { name: 'Убрать «Вера Лунная»' }).waitFor();

    h.service.state.config.memberSearchLimit = 0;
    await from.fill('егор');
    await h.page.getByRole('alert').filter({ hasText: /^Поиск недоступен\. Повторить поиск можно через \d+ с\./ }).waitFor();
    h.service.state.config.memberSearchLimit = undefined;
  });

  it('a long list of results pages on and keeps only the cards near the view in the page', async () => {
    addMessages('котелок', 90);
    await openSearch();
    await search('котелок');
    await column().getByRole('heading', { name: '25+ результатов' }).waitFor();
    for (const shown of ['50+', '75+', '90']) {
      await column().getByRole('button', { name: 'Показать ещё' }).click();
      await column().getByRole('heading', { name: `${shown} результатов` }).waitFor();
    }
    expect(await column().locator('.search-card').count()).toBeLessThan(60);
    await column().locator('.search-list').evaluate((list) => list.scrollTo(0, list.scrollHeight));
    await column().locator('.search-card', { hasText: 'котелок номер 0' }).waitFor();
  });

  it('on a phone the search is a sheet: the hint, the results, its own filters window, and a jump that gives the chat back', async () => {
    await h.page.setViewportSize({ width: 390, height: 800 });
    try {
      addMessages('редкое-слово', 1, Date.now() - 86_400_000 * 2);
      await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
      await frame().waitFor();
      // "О чате" of the phone bar opens the chat's own actions, there once the chat is.
      await h.page.locator('.chat-view .chat-actions').waitFor({ state: 'attached' });
      const about = h.page.getByRole('button', { name: 'О чате' });
      await about.click();
      await h.page.getByRole('menuitem', { name: 'Поиск по сообщениям' }).click();
      const sheet = h.page.getByRole('dialog', { name: 'Поиск по сообщениям' });
      await sheet.getByText('Наберите слово или выберите отбор — «от», «имеет», «с упоминанием», — и нажмите «Найти».').waitFor();
      await expect.poll(() => field().evaluate((input) => input === document.activeElement)).toBe(true);
      expect(await column().count()).toBe(0);

      await search('редкое-слово');
      await sheet.getByRole('button', { name: 'Фильтры' }).click();
      await h.page.getByRole('dialog', { name: 'Фильтры поиска' }).getByRole('button', { name: 'Отмена' }).click();
      await sheet.getByRole('button', { name: 'Назад' }).click();
      await expect.poll(() => sheet.count()).toBe(0);
      await expect.poll(() => about.evaluate((button) => button === document.activeElement)).toBe(true);

      await about.click();
      await h.page.getByRole('menuitem', { name: 'Поиск по сообщениям' }).click();
      // The field takes the focus again; its first Escape closes only the suggestions.
      await expect.poll(() => field().evaluate((input) => input === document.activeElement)).toBe(true);
      await field().press('Escape');
      expect(await sheet.count()).toBe(1);
      await sheet.locator('.search-card', { hasText: 'редкое-слово номер 0' }).click();
      await expect.poll(() => sheet.count()).toBe(0);
      await h.page.locator('.chat-vrow', { hasText: 'редкое-слово номер 0' }).waitFor();
    } finally {
      await h.page.setViewportSize({ width: 1280, height: 800 });
    }
  });
});
