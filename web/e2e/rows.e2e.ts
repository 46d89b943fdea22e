// The rows that carry more than text, against the stand-in's lived-in channel: an invite, a link
// preview, a forward with its source line and a bot's answer; an invite link sent from the composer
// gets its card, a profile link its profile card; a right click on a link offers it. Pictures of them land in build/shots/.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const GENERAL = '/channels/910000000000000001/912000000000000001';

/** Runs `shoot` on a wide and a narrow window in both themes, then goes back to the wide one. */
async function inEveryLook(shoot: (look: string) => Promise<void>): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const [name, width, height] of [['wide', 1280, 800], ['narrow', 600, 900]] as const) {
    await h.page.setViewportSize({ width, height });
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.waitForTimeout(300);
      await shoot(`${name}-${theme}`);
    }
  }
  await h.page.setViewportSize({ width: 1280, height: 800 });
}

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  await h.page.goto(`${h.service.origin}${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
});

describe('rows with cards', () => {
  it('draws the invite, the preview, the forward and the bot answer, in both themes and on a narrow window', async () => {
    const invite = h.page.locator('.invite-card');
    await invite.waitFor();
    expect(await invite.getByRole('button', { name: 'Профиль сервера Кино по пятницам' }).count()).toBe(1);
    expect(await invite.getByRole('button', { name: 'Перейти на сервер' }).count()).toBe(1);
    expect(await invite.getByRole('img', { name: 'Партнёр' }).count()).toBe(1);
    // The invite link itself is gone from the text.
    expect(await h.page.getByText('Заходите к нам на киновечера:').locator('a').count()).toBe(0);

    const preview = h.page.locator('a.link-card');
    expect(await preview.getAttribute('href')).toBe('https://example.com/marshrut-u-reki');
    expect(await preview.getAttribute('rel')).toBe('noreferrer noopener');
    expect(await preview.getByText('Тропы рядом').count()).toBe(1);

    const forward = h.page.locator('.msg-forward');
    expect(await forward.getByText('Переслано').count()).toBe(1);
    expect(await forward.locator('.msg-forward-author').textContent()).toBe('Женя');

    expect(await h.page.getByText('Глеб использует /погода').count()).toBe(1);
    expect(await h.page.locator('article.bot-card h4').textContent()).toBe('Суббота, у реки');
    // Bot features are on for this account: the controls act.
    await h.page.locator('.bot-controls-live').waitFor();
    expect(await h.page.getByRole('button', { name: 'Обновить' }).isEnabled()).toBe(true);

    // Heads wear the members' badges, worn server tags, frames and name styles.
    const vera = h.page.locator('.msg', { hasText: 'Всем привет! Кто сегодня вечером?' });
    expect(await vera.locator('.msg-name').getAttribute('data-name-style')).toBe('заря');
    expect(await vera.locator('.msg-head .badge-chip').evaluateAll((chips) => chips.map((chip) => chip.getAttribute('aria-label')))).toEqual(['Подтверждённый профиль', 'Разработчик']);
    expect(await h.page.locator('.msg', { hasText: 'Я буду после восьми.' }).getByRole('button', { name: 'Тег сервера СЕВ' }).count()).toBe(1);
    expect(await h.page.locator('.msg', { hasText: 'Нашла маршрут на субботу' }).locator('.msg-avatar .avatar-frame').count()).toBe(1);
    expect(await h.page.locator('.msg', { hasText: 'Прогноз на субботу' }).locator('.msg-head .badge-chip, .msg-head .server-tag').count()).toBe(0);

    await inEveryLook(async (look) => {
      await h.page.screenshot({ path: `${SHOTS}/rows-${look}.png` });
      await invite.scrollIntoViewIfNeeded();
      await h.page.screenshot({ path: `${SHOTS}/rows-invite-${look}.png` });
      await vera.scrollIntoViewIfNeeded();
      await h.page.screenshot({ path: `${SHOTS}/rows-heads-${look}.png` });
      await h.page.locator('.msg-forward').scrollIntoViewIfNeeded();
    });

    // The source channel is in another server: its card is looked up, then it opens there.
    await forward.getByRole('button', { name: '#обсуждение' }).click();
    await h.page.waitForURL(/\/channels\/910000000000000002\/912000000000000011\/\d+$/);
  });

  it('an invite link sent from the composer comes back with its card, a profile link shows the profile, a right click on a link offers it, and one on the avatar the person menu', async () => {
    const field = h.page.getByRole('textbox', { name: 'Написать в #общий' });
    await field.fill(`${h.service.origin}/invite/kino-po-pyatnicam и ещё https://example.com/put, а вот ${h.service.origin}/u/76561198000000002`);
    await field.press('Enter');
    await h.page.locator('.invite-card').nth(1).waitFor();
    await h.page.locator('.profile-share-card', { hasText: 'Борис' }).waitFor();
    const link = h.page.locator('a.msg-link', { hasText: 'https://example.com/put' });
    await link.click({ button: 'right' });
    const menu = h.page.getByRole('menu', { name: 'Действия над сообщением' });
    await menu.waitFor();
    // The quick reactions are the menu's own labelled row, kept apart from its list of actions.
    const quick = menu.getByRole('group', { name: 'Быстрые реакции' });
    expect(await quick.getByRole('menuitem').count()).toBeGreaterThan(0);
    const names = await menu.locator('.ctx-list').getByRole('menuitem').allTextContents();
    expect(names.slice(0, 3)).toEqual(['Открыть ссылку', 'Скопировать ссылку', 'Добавить реакцию']);
    await h.page.keyboard.press('Escape');
    // The author's avatar answers a right click with the person menu, not the message menu.
    await h.page.getByRole('button', { name: 'Профиль Погодник' }).click({ button: 'right' });
    await h.page.getByRole('menu', { name: 'Погодник' }).getByRole('menuitem', { name: 'Открыть профиль' }).waitFor();
  });

  it('a bot’s button answers for all, another answers privately with a menu that acts too', async () => {
    await h.page.getByRole('button', { name: 'Обновить' }).click();
    await h.page.getByText('Свежий прогноз:').waitFor();
    expect(await h.page.locator('.msg', { hasText: 'Свежий прогноз:' }).getByText('Алиса нажимает на элемент бота').count()).toBe(1);
    // The public answer settled the call: nothing waits in the tray.
    expect(await h.page.locator('.private-reply-wait').count()).toBe(0);

    await h.page.getByRole('button', { name: 'На неделю' }).click();
    const tray = h.page.locator('.private-replies');
    const week = tray.getByRole('region', { name: 'Личный ответ: Погодник' }).first();
    await week.getByRole('combobox', { name: 'День недели' }).selectOption('sat');
    await tray.locator('article.bot-card', { hasText: 'Днём +4 °C, ясно.' }).waitFor();
    expect(await tray.getByText('Только вы видите это сообщение').count()).toBe(2);
    await inEveryLook((look) => h.page.screenshot({ path: `${SHOTS}/rows-bot-${look}.png` }).then(() => undefined));
  });
});
