// A server's access page against the stand-in: the public card locked for a day-old server, a save
// refused because another manager saved first and merged through "keep my changes", a save whose
// answer was lost settled by the read that follows, onboarding that never offers a role with a
// manager's right, and lifting a guard that already ended. Pictures go to build/shots/ in both
// themes and a narrow window.
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { ALICE, CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { control, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const DAY = 86_400_000;
const SETTINGS = `/api/guilds/${CINEMA}/join-settings`;

interface StandGuild {
  createdAt?: string;
  joinSettings?: Record<string, unknown>;
  joinRevision?: number;
  raid?: unknown;
}
const cinema = () => h.service.state.guilds.get(CINEMA) as unknown as StandGuild;
const dialog = () => h.page.getByRole('dialog', { name: 'Настройки сервера' });
const saveButton = () => h.page.getByRole('button', { name: 'Сохранить изменения' });

beforeEach(async () => {
  await cinemaManager(h, PERM.MANAGE_GUILD);
  await control(h.service, 'guild-rights', {
    guildId: CINEMA,
    roles: [
      { id: 'r-manager', guildId: CINEMA, name: 'Привратник', color: '#6f9bf0', position: 3, permissions: PERM.MANAGE_GUILD },
      { id: 'r-mod', guildId: CINEMA, name: 'Модератор', color: null, position: 2, permissions: PERM.MANAGE_MESSAGES },
      { id: 'r-fan', guildId: CINEMA, name: 'Зритель', color: null, position: 1, permissions: 0 },
    ],
    memberRoles: { [ALICE]: ['r-manager'] },
  });
  cinema().createdAt = new Date(Date.now() - DAY).toISOString();
  await openCinemaSettings(h);
  await dialog().getByRole('tab', { name: 'Доступ' }).click();
});

describe('the access page', () => {
  it('locks the public card, merges after a conflict, settles a lost answer, keeps manager roles out of onboarding and counts an ended guard as lifted', async () => {
    const publicCard = dialog().getByRole('radio', { name: /^Публичный/ });
    await publicCard.waitFor();
    expect(await publicCard.getAttribute('aria-disabled')).toBe('true');
    await dialog().getByText('Серверу нужна хотя бы неделя жизни.').waitFor();
    await publicCard.click({ force: true });
    expect(await publicCard.getAttribute('aria-checked')).toBe('false');
    await themeShots(h.page, 'guild-access');

    // Another manager saved first, and the frame telling of it never came.
    await dialog().getByRole('switch', { name: 'Правила сервера' }).click();
    await dialog().getByRole('textbox', { name: 'Правило 1' }).fill('Без спама');
    cinema().joinSettings = { ...cinema().joinSettings, widget: true };
    cinema().joinRevision = (cinema().joinRevision ?? 0) + 1;
    await saveButton().click();
    const feedback = dialog().locator('.acc-feedback');
    await feedback.getByText('Настройки входа изменил другой управляющий. Проверьте актуальные настройки, затем решите, какие изменения оставить.').waitFor();
    await feedback.getByRole('button', { name: 'Проверить актуальные настройки' }).click();
    await feedback.getByText('Актуальные настройки получены. Сверьте изменения: оставьте свой черновик или сбросьте его.').waitFor();
    await h.page.setViewportSize({ width: 600, height: 900 });
    await feedback.evaluate((element) => element.scrollIntoView({ block: 'center' }));
    await themeShots(h.page, 'guild-access-conflict-narrow');
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await feedback.getByRole('button', { name: 'Сверил, оставить мои изменения' }).click();
    await saveButton().click();
    await expect.poll(() => cinema().joinSettings).toMatchObject({ rules: ['Без спама'], widget: true });
    await dialog().getByRole('button', { name: 'Копировать' }).waitFor();

    // The service applies the save and loses its answer; the read that follows settles it.
    await control(h.service, 'script', { method: 'PUT', path: SETTINGS, afterApply: '502' });
    await dialog().getByRole('switch', { name: 'Открыть виджет сервера' }).click();
    await saveButton().click();
    await expect.poll(() => cinema().joinSettings?.widget).toBe(false);
    await dialog().getByRole('button', { name: 'Копировать' }).waitFor({ state: 'detached' });
    await saveButton().waitFor({ state: 'detached' });
    expect(await feedback.isVisible()).toBe(false);

    await dialog().getByRole('button', { name: 'Добавить вопрос знакомства' }).click();
    await dialog().getByRole('checkbox', { name: 'Зритель' }).waitFor();
    expect(await dialog().getByRole('checkbox', { name: 'Модератор' }).count()).toBe(0);
    expect(await dialog().getByRole('checkbox', { name: 'Привратник' }).count()).toBe(0);
    const refused = await h.page.evaluate(
      async ({ path, revision }) => {
        const onboarding = [{ id: 'q1', prompt: 'Кто вы?', multi: false, required: false, options: [{ id: 'a1', label: 'Модератор', roleIds: ['r-mod'] }] }];
        const settings = { mode: 'invite', discoverable: false, widget: false, rules: [], questions: [], onboarding };
        const answer = await fetch(path, { method: 'PUT', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ settings, revision }) });
        return { status: answer.status, body: await answer.json() };
      },
      { path: SETTINGS, revision: cinema().joinRevision ?? 0 },
    );
    expect(refused).toEqual({ status: 400, body: { error: 'onboarding-role-unsafe' } });

    await control(h.service, 'guild-raid', { guildId: CINEMA, until: Date.now() + 3_600_000, reason: 'burst' });
    const alert = dialog().locator('.raid-alert');
    await alert.getByText('Много входов разом: аккаунты моложе суток пока не входят и не пишут.').waitFor();
    await alert.evaluate((element) => element.scrollIntoView({ block: 'center' }));
    await themeShots(h.page, 'guild-access-raid');
    // The guard ended at the service, and the frame telling of it never came.
    cinema().raid = null;
    await alert.getByRole('button', { name: 'Снять защиту' }).click();
    await h.page.getByText('Защита от набега уже снята.').waitFor();
    await alert.waitFor({ state: 'detached' });
  });
});
