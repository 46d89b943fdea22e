// A suspended account against the stand-in: the service's refusal mid-session leaves only the
// suspended screen, whose standing takes an appeal and whose button signs out.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, feedSettled, seededSignedIn, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

beforeEach(() => seededSignedIn(h));

describe('suspended account', () => {
  it('a 403 "suspended" mid-session shows only the suspended screen, where an appeal goes out and the person can sign out', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.locator('.chat-scroll').waitFor();
    await feedSettled(page);
    await control(service, 'standing', { steamId64: ALICE, violations: [{ severity: 'heavy', reason: 'угрозы в личных сообщениях' }, { severity: 'heavy', reason: 'угрозы в канале' }] });
    await page.getByRole('navigation', { name: 'Каналы сервера Северный клуб' }).locator('.channel-name', { hasText: 'новости' }).click();
    await page.getByRole('heading', { name: 'Доступ приостановлен', level: 1 }).waitFor();
    expect(await page.locator('main[data-app="quorin"]').count()).toBe(0);
    expect(service.state.log.some((entry) => entry.path === '/api/me/standing')).toBe(true);
    await page.getByRole('button', { name: /^Действующие нарушения: 2/ }).waitFor();
    await page.getByRole('button', { name: 'Обжаловать' }).first().click();
    await page.getByRole('textbox').fill('  это была цитата чужого сообщения  ');
    await page.getByRole('button', { name: 'Отправить' }).click();
    await page.getByText('Отправлено. Посмотрим ещё раз и ответим уведомлением.').waitFor();
    const account = service.state.accounts.get(ALICE) as unknown as { violations: { appeal: string; appealText?: string }[] };
    expect(account.violations[0]).toMatchObject({ appeal: 'pending', appealText: 'это была цитата чужого сообщения' });
    await page.getByText('Обжалование на разборе').waitFor();
    await page.getByRole('button', { name: 'Выйти из учётной записи' }).click();
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
  });
});
