// The labels a newcomer meets are whole at the desktop window's first size and at its smallest, in
// the page as the shell serves it and in a browser: none is cut to an ellipsis. The scrollbars take
// their room as on a desktop. Pictures of each place, both themes, go to build/shots/.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { control, offClientSignedIn, useHarness } from './harness';
import { appToken, openShellPage } from './shellPage';
import { themeShots } from './themeShots';

const h = useHarness([], { scrollbars: true });
const SIZES = [
  { name: 'default', width: 1200, height: 820 },
  { name: 'small', width: 940, height: 600 },
];

const shots = (page: Page, file: string) => themeShots(page, `whole-${file}`);

/**
 * The shown elements that carry exactly `text` and are cut: they, or a clipping box just around them,
 * hold more than they show, or an ellipsis box is narrower than its text set alone (a button tells no
 * overflow of its own).
 */
const cutOf = (page: Page, texts: readonly string[]) =>
  page.evaluate((wanted) => {
    const cut: string[] = [];
    const alone = document.createElement('span');
    alone.style.cssText = 'position:fixed;left:-9999px;top:0;white-space:pre;visibility:hidden';
    document.body.append(alone);
    for (const text of wanted) {
      const holders = [...document.querySelectorAll<HTMLElement>('body *')].filter(
        (element) => element.textContent?.trim() === text && ![...element.children].some((child) => child.textContent?.trim() === text) && element.getClientRects().length > 0,
      );
      if (holders.length === 0) cut.push(`${text}: нет на странице`);
      for (const holder of holders) {
        for (let box: HTMLElement | null = holder, depth = 0; box && depth < 3; box = box.parentElement, depth += 1) {
          const style = getComputedStyle(box);
          if (style.overflowX === 'visible') continue;
          if (box.scrollWidth > box.clientWidth) cut.push(`${text}: ${box.tagName.toLowerCase()}.${box.className} ${box.scrollWidth} > ${box.clientWidth}`);
          else if (style.textOverflow === 'ellipsis' && /nowrap|pre/.test(style.whiteSpace)) {
            alone.style.font = style.font;
            alone.style.letterSpacing = style.letterSpacing;
            alone.style.textTransform = style.textTransform;
            alone.textContent = box.textContent?.trim() ?? '';
            const room = box.getBoundingClientRect().width - ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'].reduce((sum, side) => sum + parseFloat(style[side as 'paddingLeft']), 0);
            const need = alone.getBoundingClientRect().width;
            if (need > room + 0.01) cut.push(`${text}: ${box.tagName.toLowerCase()}.${box.className} text ${need.toFixed(1)} > ${room.toFixed(1)}`);
          }
        }
      }
    }
    alone.remove();
    return cut;
  }, texts);

async function opened(shell: boolean, size: { width: number; height: number }): Promise<Page> {
  if (!shell) {
    await offClientSignedIn(h);
    await control(h.service, 'seed', {});
    await h.page.setViewportSize(size);
    await h.page.goto(`${h.service.origin}/channels/@me`);
    return h.page;
  }
  await control(h.service, 'seed', {});
  const page = await openShellPage(h, await appToken(h, 'alice', 'пароль-алисы'));
  await page.setViewportSize(size);
  return page;
}

describe('labels are whole', () => {
  it.each(SIZES.flatMap((size) => [true, false].map((shell) => ({ ...size, shell, where: shell ? 'shell' : 'browser' }))))('$where at $width×$height', async ({ name, shell, where, width, height }) => {
    const page = await opened(shell, { width, height });
    const file = `${where}-${name}`;
    await page.locator('main[data-app="quorin"]').waitFor();
    await page.locator('.home-find').waitFor();
    expect(await cutOf(page, ['Найти или начать беседу', 'Добавить в друзья', 'В сети'])).toEqual([]);
    await shots(page, `${file}-home`);

    await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
    await page.getByText('Гостиная', { exact: true }).waitFor();
    expect(await cutOf(page, ['Северный клуб', 'Гостиная', 'Алиса'])).toEqual([]);
    await shots(page, `${file}-guild`);

    await page.getByRole('button', { name: 'Настройки пользователя' }).click();
    await page.getByRole('heading', { name: 'Информация об учётной записи' }).waitFor();
    expect(await cutOf(page, ['Специальные возможности', 'Информация об учётной записи', 'Активные сеансы', 'Горячие клавиши'])).toEqual([]);
    await shots(page, `${file}-account`);

    await page.getByRole('tab', { name: 'Приватность', exact: true }).click();
    await page.getByRole('button', { name: 'Кто может добавить меня в друзья' }).waitFor();
    expect(await cutOf(page, ['Кто может добавить меня в друзья', 'Кто может найти меня поиском'])).toEqual([]);

    await page.getByRole('tab', { name: 'Разработчикам', exact: true }).click();
    await page.getByText('Новое приложение', { exact: true }).waitFor();
    expect(await cutOf(page, ['Новое приложение'])).toEqual([]);
    await shots(page, `${file}-developers`);
    if (shell) await page.close();
  });
});
