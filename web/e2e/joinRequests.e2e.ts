// A server's join applications against the stand-in: a request another manager approved leaves the
// list, so does one whose approval lost the race, a rejection keeps its reason on its tab, and answers
// holding markup show as text. Pictures go to build/shots/ in both themes and a narrow window.
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { BORIS, CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { control, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const [LEV, MILA, NINA] = ['76561198000000004', '76561198000000005', '76561198000000006'];

const dialog = () => h.page.getByRole('dialog', { name: 'Настройки сервера' });
const card = (id: string) => dialog().locator(`[data-request="${id}"]`);
let seeded = 0;
const seed = async (userId: string, answers: { prompt: string; answer: string }[] = []): Promise<string> => {
  await control(h.service, 'seed-join-request', { guildId: CINEMA, userId, answers });
  seeded += 1;
  return `jr-${seeded}-${userId}`;
};

beforeEach(async () => {
  seeded = 0;
  await cinemaManager(h, PERM.KICK_MEMBERS);
});

describe('the requests page', () => {
  it('loses a request decided elsewhere without an error, keeps a rejection reason and shows markup as text', async () => {
    const first = await seed(LEV, [{ prompt: 'Во что играете?', answer: '<b>жирный</b> <img src=x onerror=alert(1)>' }]);
    const second = await seed(MILA);
    const third = await seed(NINA, [{ prompt: 'Откуда вы?', answer: '' }]);
    await openCinemaSettings(h);
    await dialog().getByRole('tab', { name: /^Заявки/ }).first().click();
    await card(first).getByText('<b>жирный</b> <img src=x onerror=alert(1)>').waitFor();
    expect(await card(first).locator('dd b, dd img').count()).toBe(0);
    await dialog().getByLabel('3 заявки').waitFor();
    await themeShots(h.page, 'guild-requests');

    await control(h.service, 'act-as', { steamId64: BORIS, method: 'POST', path: `/api/guilds/${CINEMA}/join-requests/${first}/approve`, body: {} });
    await card(first).waitFor({ state: 'detached' });
    expect(h.service.state.guilds.get(CINEMA)?.members.has(LEV)).toBe(true);

    // Another manager decided this one, and the frame telling of it never came.
    const requests = (h.service.state.guilds.get(CINEMA) as unknown as { joinRequests: { id: string; status: string }[] }).joinRequests;
    requests.find((request) => request.id === second)!.status = 'approved';
    await card(second).getByRole('button', { name: 'Одобрить' }).click();
    await card(second).waitFor({ state: 'detached' });
    expect(await dialog().getByRole('alert').count()).toBe(0);

    await card(third).getByRole('button', { name: 'Отклонить…' }).click();
    await card(third).getByPlaceholder('Её увидит заявитель').fill('Сначала расскажите о себе');
    await h.page.setViewportSize({ width: 600, height: 900 });
    await themeShots(h.page, 'guild-requests-reject-narrow');
    await card(third).getByRole('button', { name: 'Отклонить', exact: true }).click();
    await dialog().getByText('Новых заявок нет. Они появятся здесь, когда сервер принимает вход по заявке (вкладка «Доступ»).').waitFor();
    await dialog().getByRole('tab', { name: 'Отклонённые' }).click();
    await card(third).getByText('Причина отказа: Сначала расскажите о себе').waitFor();
    await card(third).getByText('—').waitFor();
  });
});
