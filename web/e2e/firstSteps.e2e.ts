// The first steps of a server its owner is still setting up, against the stand-in's lived-in server
// with its hidden list emptied: shown in place of the first channel's chat, then hidden for good.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const panel = () => h.page.getByRole('region', { name: 'Северный клуб' });
const step = (name: string) => panel().getByRole('button', { name: new RegExp(name) });

beforeEach(async () => {
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed', {});
  const alice = h.service.state.accounts.get(ALICE) as unknown as { settings: Record<string, unknown> };
  alice.settings = { ...alice.settings, hiddenChecklists: [] };
});

describe('first steps', () => {
  it('stand in for the first channel only, count the steps left and go away for good once hidden', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
    await frame().waitFor();
    await panel().getByText('Подготовьте сервер к встрече участников. Осталось 3 шага.').waitFor();
    // Six people and a topic on «общий» are already there; the icon is the next step.
    expect(await step('Поставьте значок').getAttribute('aria-current')).toBe('step');
    expect(await step('Позовите людей').isDisabled()).toBe(true);
    expect(await step('Напишите тему канала').isDisabled()).toBe(true);

    await page.getByRole('button', { name: 'новости' }).click();
    await page.getByText('Обновили правила сервера — загляните.').waitFor();
    expect(await panel().count()).toBe(0);
    await page.getByRole('button', { name: 'общий' }).click();
    await panel().waitFor();

    await panel().getByRole('button', { name: 'Скрыть подсказку' }).click();
    await page.getByText('Договорились, в девять.').waitFor();
    await expect.poll(() => standRecord<Record<string, unknown>[]>(service, 'settings-saves')).toContainEqual({ hiddenChecklists: [GUILD] });
    await page.reload();
    await page.getByText('Договорились, в девять.').waitFor();
    expect(await panel().count()).toBe(0);
  });
});
