// The members pane of a server with thousands of members: a virtual window that pages near its end,
// and person and moderation menus that follow the rank table.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();
const BIG = '920000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const pane = () => h.page.getByRole('list', { name: 'Список участников' });
const boris = () => pane().locator('[data-row-key="76561198000000002"]');

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed-people', { members: 5000 });
  await h.page.reload();
  await frame().waitFor();
  await h.page.getByRole('treeitem', { name: 'Большой сервер' }).click();
  await boris().waitFor();
});

describe('members pane', () => {
  it('renders only the visible window plus overscan, and asks for the next page near the end', async () => {
    const { page, service } = h;
    const shown = () => pane().locator('.members-slot').count();
    const height = await pane().evaluate((element) => element.clientHeight);
    // At most the rows that fit at their smallest height, plus 8 rows of overscan below.
    expect(await shown()).toBeLessThanOrEqual(Math.ceil(height / 30) + 8);
    const pages = async () => (await standRecord<{ path: string }[]>(service, 'log')).filter((entry) => entry.path === `/api/guilds/${BIG}/members`).length;
    const before = await pages();
    await pane().evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    await expect.poll(pages).toBeGreaterThan(before);
    await expect.poll(() => page.evaluate(`window.__quoval.store.useApp.getState().guild.members.length`)).toBeGreaterThan(100);
    expect(await shown()).toBeLessThanOrEqual(Math.ceil(height / 30) + 16);
  });

  it('a row wears the person’s server tag and badge beside the name', async () => {
    const account = h.service.state.accounts.get('76561198000000002') as unknown as Record<string, unknown>;
    Object.assign(account, { badge: 'команда', guildTag: { guildId: BIG, identityVersion: 1, revision: 1, config: { text: 'БИГ', icon: 'snowflake' } } });
    await h.page.reload();
    await frame().waitFor();
    await boris().getByRole('img', { name: 'Тег сервера БИГ' }).waitFor();
    expect(await boris().getByRole('img', { name: 'Команда' }).count()).toBe(1);
    expect(await boris().locator('.member-name').textContent()).toBe('Борис');
  });

  it('an admin gets no moderation items on another admin, and the full set on a member', async () => {
    const { page } = h;
    await boris().click({ button: 'right' });
    const menu = page.getByRole('menu', { name: 'Борис' });
    await menu.getByRole('menuitem', { name: 'Открыть профиль' }).waitFor();
    expect(await menu.getByRole('menuitem').allTextContents()).not.toContain('Удалить с сервера');
    expect(await menu.getByRole('menuitem', { name: 'Тайм-аут' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    const member = pane().locator('button.member').filter({ hasNotText: 'Алиса' }).nth(3);
    const name = (await member.locator('.member-name').textContent()) ?? '';
    await member.click({ button: 'right' });
    const other = page.getByRole('menu', { name: name.trim() });
    for (const label of ['Изменить ник', 'Тайм-аут', 'Удалить с сервера', 'Забанить']) await other.getByRole('menuitem', { name: label }).waitFor();
  });

  it('a time-out and a ban chosen in the menu happen: the menu then offers to lift the time-out, and the banned person leaves the list', async () => {
    const { page, service } = h;
    const member = pane().locator('button.member').filter({ hasNotText: 'Алиса' }).nth(3);
    const name = ((await member.locator('.member-name').textContent()) ?? '').trim();
    const id = await member.evaluate((element) => element.closest('[data-row-key]')?.getAttribute('data-row-key') ?? '');
    const guild = () => service.state.guilds.get(BIG) as unknown as { timeouts?: Record<string, string>; bans?: { userId: string }[]; members: Set<string> };
    const row = () => pane().locator(`[data-row-key="${id}"]`);
    const menu = async () => {
      await row().click({ button: 'right' });
      return page.getByRole('menu', { name });
    };
    await (await menu()).getByRole('menuitem', { name: 'Тайм-аут' }).hover();
    await page.getByRole('menuitem', { name: '5 минут' }).click();
    await expect.poll(() => Date.parse(guild().timeouts?.[id] ?? '') > Date.now()).toBe(true);
    await (await menu()).getByRole('menuitem', { name: 'Снять тайм-аут' }).waitFor();
    await page.keyboard.press('Escape');

    await (await menu()).getByRole('menuitem', { name: 'Забанить' }).click();
    await page.getByRole('alertdialog', { name: `Забанить «${name}»?` }).getByRole('button', { name: 'Забанить' }).click();
    await row().waitFor({ state: 'detached' });
    expect([guild().members.has(id), guild().bans?.some((ban) => ban.userId === id)]).toEqual([false, true]);
  });

  it('Ctrl+U hides the members column on a wide window and shows it again, and the choice survives a reload', async () => {
    const { page } = h;
    const toggle = page.getByRole('button', { name: 'Участники', exact: true });
    expect(await toggle.getAttribute('aria-pressed')).toBe('true');
    await page.keyboard.press('Control+KeyU');
    await pane().waitFor({ state: 'detached' });
    expect(await toggle.getAttribute('aria-pressed')).toBe('false');
    await page.reload();
    await frame().waitFor();
    await page.getByRole('button', { name: 'Участники', exact: true }).waitFor();
    expect(await pane().count()).toBe(0);
    await page.keyboard.press('Control+KeyU');
    await boris().waitFor();
  });
});
