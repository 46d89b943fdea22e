// The signed-in frame against the stand-in's lived-in account: the address and history follow the
// place, and a screen whose code fails to arrive is guarded and tried again.
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';
const HIKE = '913000000000000001';
const MOVIE = '913000000000000002';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
});

const where = (page: Page) =>
  page.evaluate(() => ({ path: location.pathname + location.search, place: (history.state as Record<string, unknown> | null)?.['quovalМесто'], length: history.length }));
const inStore = (page: Page, code: string) => page.evaluate(`(() => { const store = window.__quoval.store; ${code} })()`);

describe('address and history', () => {
  it('a thread link opened at load shows that place, and the first write keeps the address', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}?thread=${HIKE}`);
    await page.getByRole('complementary', { name: 'Ветка' }).getByRole('heading', { name: 'Поход в субботу' }).waitFor();
    await page.getByRole('button', { name: 'общий' }).and(page.locator('[aria-current="page"]')).waitFor();
    expect(await where(page)).toMatchObject({ path: `/channels/${GUILD}/${GENERAL}?thread=${HIKE}`, place: 0 });
  });

  it('a channel switch pushes one entry, a thread switch only replaces, and Back to home goes home', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/@me`);
    await frame().waitFor();
    await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
    await page.getByRole('heading', { name: 'общий', exact: true }).waitFor();
    const inGuild = await where(page);
    expect(inGuild).toMatchObject({ path: `/channels/${GUILD}/${GENERAL}`, place: 1 });

    await page.getByRole('button', { name: 'новости' }).click();
    await expect.poll(() => where(page)).toEqual({ path: `/channels/${GUILD}/${NEWS}`, place: 2, length: inGuild.length + 1 });

    await page.getByRole('button', { name: 'общий' }).click();
    await expect.poll(() => where(page)).toMatchObject({ path: `/channels/${GUILD}/${GENERAL}`, place: 3 });
    const beforeThreads = await where(page);
    await inStore(page, `return store.openThread('${HIKE}', '${GENERAL}', true);`);
    await expect.poll(() => where(page)).toEqual({ ...beforeThreads, path: `/channels/${GUILD}/${GENERAL}?thread=${HIKE}` });
    await inStore(page, `return store.openThread('${MOVIE}', '${GENERAL}', true);`);
    await expect.poll(() => where(page)).toEqual({ ...beforeThreads, path: `/channels/${GUILD}/${GENERAL}?thread=${MOVIE}` });

    await page.evaluate(() => history.go(-3));
    await expect.poll(() => inStore(page, 'return store.useApp.getState().view;')).toBe('home');
    expect((await where(page)).path).toBe('/channels/@me');
    await page.getByRole('heading', { name: 'Друзья' }).waitFor();
  });
});

describe('lazy screens', () => {
  it('a chunk that fails once shows the guard with a reload, and the next render loads it', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/@me`);
    await frame().waitFor();
    // The chat's code does not arrive until the guard shows; on the context, so that the service
    // worker's fetches are caught too.
    let failing = true;
    let failures = 0;
    await h.context.route('**/assets/ChatView-*.js', (route) => {
      if (!failing) return route.continue();
      failures += 1;
      return route.abort();
    });
    await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
    const guard = page.getByRole('alert').filter({ hasText: 'лента сообщений' });
    await guard.getByRole('button', { name: 'Перезагрузить' }).waitFor();
    expect(await guard.textContent()).toContain('не загрузилась: связь оборвалась или вышло обновление — нужна перезагрузка');
    const failed = failures;
    failing = false;
    await page.getByRole('button', { name: 'новости' }).click();
    await page.getByText('Обновили правила сервера — загляните.').waitFor();
    expect(failed).toBeGreaterThan(0);
    expect(failures).toBe(failed);
    await h.context.unrouteAll();
  });
});

describe('text menu', () => {
  it('its chunk comes with the first right-click, which the browser keeps; the next one opens the menu', async () => {
    const page = await h.context.newPage();
    // With save-data on nothing is preloaded, so the first use is what fetches the chunk.
    await page.addInitScript(() => Object.defineProperty(navigator, 'connection', { value: { saveData: true }, configurable: true }));
    const fetched: string[] = [];
    page.on('request', (request) => {
      if (/\/assets\/TextMenu-[^/]+\.js$/.test(request.url())) fetched.push(request.url());
    });
    await page.goto(`${h.service.origin}/channels/@me`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    const heading = page.getByRole('heading', { name: 'Друзья' });
    await heading.waitFor();
    await page.waitForTimeout(2500);
    expect(fetched).toEqual([]);
    await heading.evaluate((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      document.getSelection()?.removeAllRanges();
      document.getSelection()?.addRange(range);
    });
    await heading.click({ button: 'right' });
    await expect.poll(() => fetched.length).toBe(1);
    expect(await page.getByRole('menu').count()).toBe(0);
    await heading.click({ button: 'right' });
    await page.getByRole('menu', { name: 'Действия с текстом' }).getByRole('menuitem', { name: /^Копировать/ }).waitFor();
    await page.close();
  });
});

describe('idle preloading', () => {
  it('on a fast connection the signed-in page loads the settings chunk in idle time, before they are opened', async () => {
    const page = await h.context.newPage();
    // The harness gives its pages save-data; this one is told the connection is fast.
    await page.addInitScript(() => Object.defineProperty(navigator, 'connection', { value: { saveData: false, effectiveType: '4g' }, configurable: true }));
    const settings = page.waitForRequest(/\/assets\/SettingsModal-[^/]+\.js$/, { timeout: 30_000 });
    await page.goto(`${h.service.origin}/channels/@me`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await settings;
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.close();
  });
});

describe('connection island', () => {
  const island = () => h.page.locator('.title-bar .connection-island');
  const seen = (page: Page) =>
    page.evaluate(
      () =>
        new Promise<string[]>((resolve) => {
          const texts: string[] = [];
          const element = document.querySelector('.title-bar .connection-island') as HTMLElement;
          const note = () => {
            const text = element.querySelector('.island-title')?.textContent ?? '';
            if (text && texts.at(-1) !== text) texts.push(text);
          };
          const observer = new MutationObserver(note);
          observer.observe(element, { subtree: true, childList: true, characterData: true });
          (window as unknown as { __islandSeen: () => string[] }).__islandSeen = () => {
            observer.disconnect();
            return texts;
          };
          resolve(texts);
        }),
    );
  const seenSoFar = (page: Page) => page.evaluate(() => (window as unknown as { __islandSeen: () => string[] }).__islandSeen());

  it.each([
    { drop: 1500, expected: [] },
    { drop: 5000, expected: ['Подключаемся…', 'Снова в сети'] },
  ])('a $drop ms drop shows $expected', async ({ drop, expected }) => {
    const { page, service } = h;
    await island().waitFor({ state: 'attached' });
    await seen(page);
    await control(service, 'gateway/drop', { holdMs: drop });
    await page.locator('main[data-gateway="down"]').waitFor();
    await frame().waitFor({ timeout: 15_000 });
    await page.waitForTimeout(2000);
    expect(await seenSoFar(page)).toEqual(expected);
    expect(await island().locator('.island-pill').count()).toBe(0);
  });
});
