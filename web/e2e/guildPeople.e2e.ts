// A server's people in its settings window: the members table of 5,000 with role chips, and the ban
// list over every id form with unbanning; pictures of both pages in both themes, wide and narrow.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const CLUB = '930000000000000001';
const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');

async function openPage(label: string): Promise<void> {
  await h.page.getByRole('treeitem', { name: 'Клуб' }).click();
  await h.page.getByRole('button', { name: 'Настройки сервера' }).click();
  await h.page.locator('.settings-rail-item', { hasText: label }).first().click();
}

const shots = (file: string) => themeShots(h.page, file);

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed-members-table', {});
  await h.page.reload();
  await frame().waitFor();
});

describe('server people pages', () => {
  it('the members table pages through the server and a role chip held by the owner sticks', async () => {
    await openPage('Участники');
    const table = h.page.getByRole('table', { name: 'Участники сервера' });
    await table.getByRole('row').nth(5).waitFor();
    await expect.poll(() => h.page.locator('.mt-count').textContent()).toBe('100 участников');
    await shots('members-table-wide');
    const row = table.getByRole('row').filter({ hasText: 'Вика 2' }).first();
    const chip = row.getByRole('button', { name: 'Старший' });
    await chip.click();
    await expect.poll(() => chip.getAttribute('aria-pressed')).toBe('true');
    const guild = h.service.state.guilds.get(CLUB) as unknown as { memberRoles: Record<string, string[]> };
    await expect.poll(() => guild.memberRoles['76561197000000002']).toContain('r-top');
    await h.page.getByRole('button', { name: 'Показать ещё' }).click();
    await expect.poll(() => h.page.locator('.mt-count').textContent()).toBe('200 участников');
    await h.page.setViewportSize({ width: 600, height: 900 });
    await shots('members-table-narrow');
  });

  it('the ban list shows local accounts and bots, and lifting a ban lowers the count', async () => {
    await openPage('Баны');
    await h.page.getByRole('heading', { name: 'Забанено — 300' }).waitFor();
    const list = h.page.locator('.ban-page');
    await list.locator('[data-ban^="u"]').first().waitFor();
    expect(await list.locator('[data-ban^="b"]').count()).toBeGreaterThan(0);
    await shots('bans-wide');
    await list.locator('.ban-lift').first().click();
    await h.page.getByRole('heading', { name: 'Забанено — 299' }).waitFor();
    await h.page.setViewportSize({ width: 600, height: 900 });
    await shots('bans-narrow');
  });
});
