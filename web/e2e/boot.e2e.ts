import { beforeEach, describe, expect, it } from 'vitest';
import { useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  h.service.state.reset();
  await h.context.clearCookies();
});

describe('boot page', () => {
  it('paints its splash from the document, runs its boot scripts and loads the application', async () => {
    const { page, service } = h;
    // The entry module is held until the document's own splash has been read.
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/assets/index-*.js', async (route) => {
      await held;
      await route.continue();
    });
    // The load event waits for the held module, so the splash is read from the committed document.
    await page.goto(`${service.origin}/login`, { waitUntil: 'commit' });
    // The splash guard picks the tip of this load before the application module arrives.
    await expect.poll(() => page.locator('#boot .boot-tips').getAttribute('data-tip')).toMatch(/^(?:[0-9]|1[01])$/);
    expect(await page.locator('#boot[role="status"]').getAttribute('aria-label')).toBe('Загрузка');
    expect(await page.locator('#boot .boot-name').textContent()).toBe('QUORIN');
    release();
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    await page.unroute('**/assets/index-*.js');
    await expect.poll(() => page.locator('#boot').count()).toBe(0);
    expect(await page.evaluate(() => (window as { quovalStorageState?: string }).quovalStorageState)).toBe('целое');
  });

  it('a broken early script ends in the readable failure panel that names it', async () => {
    const page = await h.context.newPage();
    await page.route('**/storage-shim.js', (route) => route.fulfill({ status: 200, contentType: 'text/javascript', body: '<!doctype html><html>' }));
    await page.route('**/assets/index-*.js', (route) => route.abort());
    await page.goto(`${h.service.origin}/login`);
    const panel = page.getByRole('alert');
    await panel.getByRole('heading', { name: 'Не удалось открыть QUORIN' }).waitFor();
    expect(await panel.locator('pre').textContent()).toMatch(/^ошибка: /);
    expect(await page.locator('#boot').count()).toBe(0);
    await panel.getByRole('button', { name: 'Сбросить данные на устройстве' }).waitFor();
    await page.close();
  });

  it('advances the tip shown on the splash by one per load', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/login`);
    const first = Number(await page.evaluate(() => localStorage.getItem('boot-tip')));
    await page.reload();
    const second = Number(await page.evaluate(() => localStorage.getItem('boot-tip')));
    expect(second).toBe((first + 1) % 12);
  });
});

describe('storage repair and theme', () => {
  it('a storage whose writes throw is wrapped: reads still work and the state is "не сохраняется"', async () => {
    const page = await h.context.newPage();
    await page.addInitScript(() => {
      Storage.prototype.setItem = function () {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.goto(`${h.service.origin}/login`);
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    const states = await page.evaluate(() => [
      (window as { quovalStorageState?: string }).quovalStorageState,
      (window as { quovalLocalStorageState?: string }).quovalLocalStorageState,
    ]);
    expect(states).toEqual(['не сохраняется', 'не сохраняется']);
    await page.close();
  });

  it.each([
    { had: null, theme: 'onyx', expected: null },
    { had: '1', theme: 'onyx', expected: 'onyx' },
    { had: '1', theme: null, expected: 'ash' },
    { had: '1', theme: 'amber', expected: null },
  ])('with had_session $had and theme $theme the splash theme is $expected', async ({ had, theme, expected }) => {
    const { page, service } = h;
    await page.goto(`${service.origin}/login`);
    await page.evaluate(([hadSession, chosen]) => {
      localStorage.clear();
      if (hadSession) localStorage.setItem('quoval_had_session', hadSession);
      if (chosen) localStorage.setItem('quoval_тема', chosen);
    }, [had, theme]);
    await page.reload();
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-тема'))).toBe(expected);
  });

  it('"system" follows a light system preference', async () => {
    const page = await h.context.newPage();
    await page.emulateMedia({ colorScheme: 'light' });
    await page.goto(`${h.service.origin}/login`);
    await page.evaluate(() => {
      localStorage.setItem('quoval_had_session', '1');
      localStorage.setItem('quoval_тема', 'system');
    });
    await page.reload();
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-тема'))).toBe('light');
    expect(await page.locator('meta[name="color-scheme"]').getAttribute('content')).toBe('light');
    await page.close();
  });
});

describe('router', () => {
  it.each([
    ['/pricing/', 'pricing'],
    ['/download', 'download'],
    ['/privacy', 'legal'],
    ['/golosovoy-chat-dlya-cs2', 'guide'],
  ])('%s is the public page %s, and the application module is never fetched', async (path, mode) => {
    const { page, service } = h;
    const fetched: string[] = [];
    page.on('request', (request) => fetched.push(request.url()));
    await page.goto(service.origin + path);
    await page.locator(`[data-public-mode="${mode}"]`).waitFor();
    expect(fetched.some((url) => /appMain-/.test(url))).toBe(false);
    page.removeAllListeners('request');
  });

  it('with a local storage the browser refuses, "/" loads the application at once rather than the landing', async () => {
    const page = await h.context.newPage();
    await page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get: () => {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    });
    const application = page.waitForRequest(/\/assets\/appMain-/);
    await page.goto(`${h.service.origin}/`);
    await application;
    expect(await page.evaluate(() => (window as { quovalLocalStorageState?: string }).quovalLocalStorageState)).toBe('до закрытия вкладки');
    await page.close();
  });

  it('a stranger on "/" gets the landing page; "/?app=1" gets the application', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/`);
    await page.locator('[data-public-mode="landing"]').waitFor();
    await page.goto(`${service.origin}/?app=1`);
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
  });

  it('the overlay address becomes the transparent overlay page', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/index.html?overlay=1`);
    await page.locator('#root[data-page="overlay"]').waitFor({ state: 'attached' });
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-overlay'))).toBe('1');
    expect(await page.locator('#boot').count()).toBe(0);
  });
});
