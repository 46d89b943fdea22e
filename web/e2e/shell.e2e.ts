// The page as the desktop shell serves it: from the shell's own host, with the script bridge, and
// the service reached by absolute origin.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { control, signInByMail, useHarness } from './harness';
import { appToken, loginCommands, openLoginWindow, openShellPage } from './shellPage';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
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

  it('signing out stays out: the login window asks to sign in again and hands the shell no token', async () => {
    await h.context.clearCookies();
    const tokenOf = async (loginWindow: Page) => {
      await expect.poll(async () => (await loginCommands(loginWindow)).map(([command]) => command)).toContain('finish_app_login');
      return ((await loginCommands(loginWindow)).find(([command]) => command === 'finish_app_login')![1] as { token: string }).token;
    };
    const first = await openLoginWindow(h);
    await signInByMail(first, 'alice', 'пароль-алисы');
    const token = await tokenOf(first);
    await first.close();

    const page = await shellPage(token);
    await page.locator('main[data-app="quorin"]').waitFor();
    await page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await page.getByRole('button', { name: 'Выйти' }).click();
    await page.getByRole('button', { name: 'Открыть окно входа' }).waitFor();
    expect(await emitted(page)).toContainEqual(['app-login', 'https://cdn.quoval.ru']);
    expect(await page.evaluate(() => sessionStorage.getItem('__shell_token'))).toBe('');

    // The login window keeps the service's cookie of the first sign-in; it no longer signs anyone in.
    const again = await openLoginWindow(h);
    await again.getByRole('button', { name: 'Войти по почте' }).waitFor();
    expect((await loginCommands(again)).map(([command]) => command)).not.toContain('finish_app_login');
    await signInByMail(again, 'alice', 'пароль-алисы');
    expect(await tokenOf(again)).not.toBe(token);
    await again.close();
    await page.close();
  });

  it('the expanded call stays below the title bar: the window still drags, minimises and closes', async () => {
    const page = await shellPage(await appToken(h, 'alice', 'пароль-алисы'));
    // The frame hands its stores to a development handle where there is one.
    await page.addInitScript(() => Object.assign(window, { __quoval: {} }));
    await page.reload();
    await page.locator('main[data-app="quorin"]').waitFor();
    await page.evaluate(() => {
      type Stores = { voice: { useVoice: { setState(state: object): void } }; store: { useApp: { setState(change: (state: { callOverlayNonce: number }) => object): void } } };
      const stores = (window as unknown as { __quoval: Stores }).__quoval;
      const local = { identity: '76561198000000001', name: 'Алиса', speaking: false, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: true };
      stores.voice.useVoice.setState({ connected: true, channelId: '913000000000000001', channelName: 'Гостиная', kind: 'channel', guildId: '910000000000000001', participants: [local] });
      stores.store.useApp.setState((state) => ({ callOverlayNonce: state.callOverlayNonce + 1 }));
    });
    await page.locator('.dc-overlay').waitFor();
    const bar = page.locator('.title-bar');
    // A click lands only on an element nothing covers.
    await bar.locator('.title-place').click();
    await bar.getByRole('button', { name: 'Свернуть' }).click();
    await bar.getByRole('button', { name: 'Закрыть' }).click();
    const invoked = await page.evaluate(() => (window as unknown as { __invoked: string[] }).__invoked);
    expect(invoked).toEqual(expect.arrayContaining(['plugin:window|start_dragging', 'plugin:window|minimize', 'plugin:window|close']));
    await expect.poll(() => page.locator('.dc-overlay').boundingBox().then((box) => box?.y)).toBe(32);
    await mkdir(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/call-below-title-bar.png` });
    await page.close();
  });
});
