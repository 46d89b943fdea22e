// The page as the desktop shell serves it: from the shell's own host, with the script bridge, and
// the service reached by absolute origin.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { control, useHarness } from './harness';
import { appToken, openShellPage } from './shellPage';

const h = useHarness();
const shellPage = (token: string, silentService = false) => openShellPage(h, token, { silentService });

const emitted = (page: Page) => page.evaluate(() => (window as unknown as { __emitted: [string, unknown][] }).__emitted);

describe('in the desktop shell', () => {
  it('probes the origins, shows only the login window button and asks the shell for it', async () => {
    const page = await shellPage('');
    await page.getByRole('button', { name: 'Открыть окно входа' }).waitFor();
    const events = await emitted(page);
    expect(events.map(([event]) => event)).toEqual(expect.arrayContaining(['app-token-get', 'app-vault-get', 'ui-ready']));
    expect(events).toContainEqual(['app-login', 'https://cdn.quoval.ru']);
    expect(await page.getByLabel('Пароль').count()).toBe(0);
    await page.close();
  });

  it('tells the shell "ui-offline" after 12 s of loading', async () => {
    const page = await shellPage('', true);
    await page.waitForTimeout(11_000);
    expect((await emitted(page)).map(([event]) => event)).not.toContain('ui-offline');
    await expect.poll(async () => (await emitted(page)).map(([event]) => event), { timeout: 5000 }).toContain('ui-offline');
    await page.close();
  });

  it('signs in with the token the shell keeps, sent as a bearer token', async () => {
    const page = await shellPage(await appToken(h, 'alice', 'пароль-алисы'));
    await page.locator('main[data-app="quorin"]').waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
    const me = h.service.state.log.filter((entry) => entry.path === '/auth/me');
    expect(me.at(-1)?.authorization).toBe('Bearer …');
    await page.close();
  });

  it('plays a server sound: its download names the service and carries the token', async () => {
    await control(h.service, 'seed', {});
    const page = await shellPage(await appToken(h, 'alice', 'пароль-алисы'));
    await page.locator('main[data-app="quorin"]').waitFor();
    // The buffers the page starts, with their lengths; the player is made on first use, after this.
    await page.evaluate(() => {
      const w = window as unknown as { __starts: number[] };
      w.__starts = [];
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: Parameters<AudioBufferSourceNode['start']>) {
        if (this.buffer) w.__starts.push(this.buffer.duration);
        return start.apply(this, args);
      };
    });
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId: '910000000000000001', section: 'soundboard' } })));
    await page.getByRole('button', { name: 'Прослушать «Гонг»' }).click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __starts: number[] }).__starts), { timeout: 15_000 }).toEqual([expect.closeTo(2.0, 1)]);
    const downloads = h.service.state.log.filter((entry) => entry.path.startsWith('/uploads/sb/'));
    expect(downloads.map((entry) => entry.authorization)).toEqual(['Bearer …']);
    await page.close();
  });
});
