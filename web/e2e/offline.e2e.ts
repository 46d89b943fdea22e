import { describe, expect, it } from 'vitest';
import { installFakeShell } from '../src/services/bridge/fakeShellForTests';
import { useHarness } from './harness';

const h = useHarness();

type Row = { name: string; ok: boolean; ms: number; detail: string; род: string };
const row = (name: string, ok: boolean, род = 'Иное'): Row => ({ name, ok, ms: 12, detail: ok ? 'порт ответил' : 'Ошибка соединения', род });

/** A shell bridge that answers `diagnose` and records what the page emits. */
async function openWithShell(layers: Row[]) {
  const page = await h.context.newPage();
  await page.addInitScript(installFakeShell, { replies: { diagnose: { value: { host: '127.0.0.1:9', version: '0.8.52', layers } } } });
  await page.goto(`${h.service.origin}/offline.html`);
  return page;
}

describe('offline page', () => {
  it('without the shell bridge says the check is unavailable', async () => {
    const page = await h.context.newPage();
    await page.goto(`${h.service.origin}/offline.html`);
    await page.getByText('Проверка недоступна: мост с приложением не поднялся.').waitFor();
    expect(await page.title()).toBe('QUORIN — не удалось открыть');
    await page.close();
  });

  it.each([
    { layers: [row('Имя в адрес (DNS)', false), row('443', false), row('80', false)], headline: 'Имя 127.0.0.1:9 не превращается в адрес.' },
    { layers: [row('Имя в адрес (DNS)', true), row('443', false, 'мы'), row('80', false, 'Дорога')], headline: 'Наш сервер отказал в соединении.' },
    { layers: [row('Имя в адрес (DNS)', true), row('443', true), row('80', true)], headline: 'Проверочный HTTPS-запрос не выполнен.' },
  ])('draws the verdict "$headline"', async ({ layers, headline }) => {
    const page = await openWithShell(layers);
    await page.getByText(headline).waitFor();
    expect(await page.locator('.rows li').count()).toBe(4);
    await page.getByRole('button', { name: 'Повторить' }).click();
    await expect.poll(() => page.evaluate(() => window.__fakeShell?.emitted.map((entry) => entry.event))).toContain('ui-retry');
    await page.close();
  });
});
