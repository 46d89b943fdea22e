// Applying to a server that takes people by application, against the stand-in: the rules and a
// required answer are asked for, choices go out ascending, the request waits until the owner
// approves it, and a rejected applicant still waiting sees the wait and no form. Pictures go to
// build/shots/ in both themes and a narrow window.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';
import { ALICE } from './cinemaManager';
import { themeShots } from './themeShots';

const h = useHarness();
const BOARD = '910000000000000003';
const DINA = '76561198000000005';
const CODE = 'Board001';

const dialog = () => h.page.getByRole('dialog', { name: 'Заявка на вступление' });
const board = () => h.service.state.guilds.get(BOARD) as unknown as { members: Set<string>; joinSettings?: unknown; joinRequests?: { id: string; answers: { answer: string }[] }[] };

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"]').waitFor();
  await control(h.service, 'seed', {});
  board().members.delete(ALICE);
  board().joinSettings = {
    mode: 'apply',
    rules: ['<b>Не спорьте о правилах</b>'],
    questions: [{ id: 'games', kind: 'choice', prompt: 'Во что играете?', required: true, multi: true, choices: ['Каркассон', 'Колонизаторы', 'Манчкин', 'Мафия'] }],
  };
  await control(h.service, 'seed-invite', { guildId: BOARD, createdBy: DINA, code: CODE });
});

async function openForm(): Promise<void> {
  await h.page.goto(`${h.service.origin}/invite/${CODE}`);
  await h.page.getByRole('button', { name: 'Подать заявку' }).click();
  await dialog().waitFor();
}

describe('the application form', () => {
  it('asks for the rules and the answer, sends the choices ascending, and hears the approval', async () => {
    await openForm();
    await dialog().getByText('<b>Не спорьте о правилах</b>').waitFor();
    await dialog().getByRole('button', { name: 'Отправить заявку' }).click();
    await dialog().getByText('Чтобы подать заявку, примите правила.').waitFor();
    await dialog().getByText('Ответьте на этот вопрос.').waitFor();
    await dialog().getByLabel('Я прочитал(а) правила и принимаю их').check();
    await dialog().getByLabel('Мафия').check();
    await dialog().getByLabel('Колонизаторы').check();
    await themeShots(h.page, 'join-application');
    await dialog().getByRole('button', { name: 'Отправить заявку' }).click();
    await dialog().getByText('Заявка на рассмотрении').waitFor();
    expect(board().joinRequests?.[0].answers[0].answer).toBe('Колонизаторы, Мафия');
    await h.page.setViewportSize({ width: 420, height: 800 });
    await themeShots(h.page, 'join-application-pending-narrow');

    await control(h.service, 'act-as', { steamId64: DINA, method: 'POST', path: `/api/guilds/${BOARD}/join-requests/${board().joinRequests?.[0].id}/approve`, body: {} });
    await h.page.getByText('Заявку одобрили — сервер появился в списке.').waitFor();
    await dialog().waitFor({ state: 'detached' });
  });

  it('tells a rejected applicant the wait and offers no form', async () => {
    await control(h.service, 'script', {
      path: `/api/guilds/${BOARD}/join-form`,
      body: { guildId: BOARD, name: 'Настолки', icon: null, mode: 'apply', rules: [], questions: [], member: false, request: { status: 'rejected', reason: 'Мест пока нет', createdAt: new Date().toISOString(), retryAfterMs: 90_000 } },
    });
    await openForm();
    await dialog().getByText('Подать заявку снова можно через 2 мин.').waitFor();
    await dialog().getByText('«Мест пока нет»').waitFor();
    expect(await dialog().getByRole('button', { name: 'Отправить заявку' }).count()).toBe(0);
    await themeShots(h.page, 'join-application-rejected');
  });
});
