// Threads against the stand-in: one started from a message, the channel's browser with its tabs and
// pages, and the archive and lock rules of the thread's actions.
import { beforeEach, describe, expect, it } from 'vitest';
import { permMask } from '../src/shared/permissionBits';
import { threadStoreOf } from '../../tools/stand-service/src/threadStore.js';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const ALICE = '76561198000000001';
const BORIS = '76561198000000002';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const panel = () => h.page.locator('.thread-panel');

interface SeededThread {
  name: string;
  archived?: boolean;
  locked?: boolean;
  ownerId?: string;
}

/** Threads under #общий, the newest last, with Alice among the members of those she owns. */
function seedThreads(list: SeededThread[]) {
  const store = threadStoreOf(h.service.state);
  const base = Date.now() - 3_600_000;
  list.forEach((seeded, index) => {
    const id = `9140000000${String(base + index).slice(-8)}`;
    const ownerId = seeded.ownerId ?? BORIS;
    store.threads.set(id, {
      id, guildId: GUILD, parentId: GENERAL, name: seeded.name, messageCount: 0, lastMessageId: null, lastAuthorId: null, lastAuthorName: null, lastMessageAt: null,
      archived: seeded.archived === true, locked: seeded.locked === true, hasRootMessage: false, ownerId, kind: 'public', invitable: true,
      archivedAt: seeded.archived ? new Date().toISOString() : null, archiveAt: new Date(Date.now() + 86_400_000).toISOString(), archiveMinutes: 1440,
      slowmode: 0, totalSent: 0, memberCount: 1, pinned: false, appliedTags: [], createdAt: new Date(base + index).toISOString(),
    });
    store.members.set(id, new Map([[ownerId, { threadId: id, userId: ownerId, joinedAt: new Date().toISOString(), addedBy: null }]]));
  });
}

async function openGeneral() {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await frame().waitFor();
  await h.page.getByRole('textbox', { name: 'Написать в #общий' }).waitFor();
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await control(h.service, 'seed', {});
});

describe('threads', () => {
  it('the user’s threads stand under their channel, and opening one leaves the channel row unmarked', async () => {
    seedThreads(Array.from({ length: 6 }, (_, index) => ({ name: `Обсуждение ${index + 1}`, ownerId: ALICE })));
    await openGeneral();
    const general = h.page.locator('.channel-row[data-ch-id="912000000000000001"]');
    await general.getByRole('button', { name: /^Ветка «Обсуждение \d» в канале #общий/ }).first().waitFor();
    expect(await general.locator('.channel-thread:not(.channel-thread-more)').count()).toBe(5);
    await general.getByRole('button', { name: 'ещё 1' }).waitFor();
    await general.locator('.channel-thread').first().click();
    await panel().waitFor();
    await expect.poll(() => general.locator('.channel').first().getAttribute('data-active')).toBeNull();
    expect(await general.locator('.channel-thread').first().getAttribute('data-active')).toBe('true');
  });


  it('"Создать ветку" on a message creates a public thread and opens the panel with ?thread=', async () => {
    await openGeneral();
    const row = h.page.locator('main .chat-vrow', { hasText: 'Договорились, в девять.' });
    const messageId = await row.getAttribute('data-anchor-id');
    await row.click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Создать ветку' }).click();
    const form = h.page.getByRole('complementary', { name: 'Новая ветка' });
    expect(await form.getByLabel('Название ветки').inputValue()).toBe('Договорились, в девять.');
    expect(await form.getByText('Приватная ветка').count()).toBe(0);
    await form.getByRole('button', { name: 'Создать' }).click();
    await h.page.getByRole('complementary', { name: 'Ветка «Договорились, в девять.»' }).waitFor();
    await h.page.waitForURL(new RegExp(`\\?thread=${messageId}$`));
    const created = threadStoreOf(h.service.state).threads.get(messageId!);
    expect(created).toMatchObject({ kind: 'public', parentId: GENERAL, ownerId: ALICE, hasRootMessage: true });
  });

  it('the browser lists active threads by pages and archived ones on their tab', async () => {
    seedThreads([
      ...Array.from({ length: 30 }, (_, n) => ({ name: `Активная ${n + 1}` })),
      { name: 'Старая в архиве', archived: true },
      { name: 'Моя в архиве', archived: true, ownerId: ALICE },
    ]);
    await openGeneral();
    await h.page.getByRole('button', { name: 'Ветки', exact: true }).click();
    const browser = h.page.getByRole('dialog', { name: 'Ветки' });
    await browser.getByText('Другие активные — 25').waitFor();
    await browser.getByRole('button', { name: 'Показать ещё' }).click();
    await browser.getByRole('button', { name: /^Ветка «Кино в четверг»/ }).waitFor();
    await browser.locator('.threads-list').evaluate((list) => list.scrollTo(0, 0));
    await browser.getByText('Другие активные — 32').waitFor();
    expect(await browser.getByRole('button', { name: 'Показать ещё' }).count()).toBe(0);
    await browser.getByRole('tab', { name: 'Архив' }).click();
    await browser.getByText('Вы участвуете — 1').waitFor();
    await browser.getByText('Другие в архиве — 1').waitFor();
    await browser.getByRole('button', { name: /^Ветка «Моя в архиве», нет сообщений, Нет сообщений · в архиве\. Открыть$/ }).click();
    await panel().getByText('Ветка в архиве').waitFor();
    expect(await h.page.getByRole('dialog', { name: 'Ветки' }).count()).toBe(0);
  });

  it('a locked archived thread cannot be reopened by a non-manager; an archived one offers no "Вступить"', async () => {
    const guild = h.service.state.guilds.get(GUILD) as unknown as { ownerId: string; channelPerms?: Record<string, number> };
    guild.ownerId = BORIS;
    guild.channelPerms = { [GENERAL]: permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'READ_HISTORY', 'CREATE_PUBLIC_THREADS', 'SEND_MESSAGES_IN_THREADS') };
    seedThreads([
      { name: 'Заперта', archived: true, locked: true, ownerId: ALICE },
      { name: 'Чужая в архиве', archived: true },
    ]);
    await openGeneral();
    await h.page.getByRole('button', { name: 'Ветки', exact: true }).click();
    const browser = h.page.getByRole('dialog', { name: 'Ветки' });
    await browser.getByRole('tab', { name: 'Архив' }).click();
    await browser.getByRole('button', { name: /^Ветка «Заперта»/ }).click();
    await panel().getByText('Ветка заблокирована — писать в ней могут только модераторы').waitFor();
    await panel().getByRole('button', { name: 'Действия ветки' }).click();
    const reopen = h.page.getByRole('menuitem', { name: 'Вернуть из архива' });
    expect(await reopen.getAttribute('aria-disabled')).toBe('true');
    expect(await h.page.getByRole('menuitem', { name: /Заблокировать|Разблокировать/ }).count()).toBe(0);
    await h.page.keyboard.press('Escape');

    await h.page.getByRole('button', { name: 'Ветки', exact: true }).click();
    await browser.getByRole('tab', { name: 'Архив' }).click();
    await browser.getByRole('button', { name: /^Ветка «Чужая в архиве»/ }).click();
    await panel().getByText('Ветка в архиве').waitFor();
    expect(await panel().getByRole('button', { name: 'Вступить' }).count()).toBe(0);
  });

  it('closing the panel gives focus back to the parent channel\'s row when the feed shows no chip of the thread', async () => {
    await openGeneral();
    await h.page.getByRole('button', { name: 'Ветки', exact: true }).click();
    await h.page.getByRole('dialog', { name: 'Ветки' }).getByRole('button', { name: /^Ветка «Поход в субботу»/ }).click();
    await panel().getByText('Берём палатки или едем на день?', { exact: true }).waitFor();
    await panel().getByRole('button', { name: 'Закрыть ветку' }).click();
    await expect.poll(() => h.page.evaluate(() => document.activeElement?.closest('.channel-row')?.getAttribute('data-ch-id'))).toBe(GENERAL);
  });

  it('on a phone the thread is a sheet: Back closes it and stays in the channel; its close button steps back over its entry', async () => {
    await h.page.setViewportSize({ width: 390, height: 800 });
    const thread = '913000000000000001';
    await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}?thread=${thread}`);
    const sheet = h.page.locator('.thread-panel[data-sheet]');
    await sheet.getByText('Берём палатки или едем на день?', { exact: true }).waitFor();
    const marker = () => h.page.evaluate(() => (history.state as Record<string, unknown> | null)?.quovalЛист ?? null);
    await expect.poll(marker).toBe(`thread:${thread}`);
    await h.page.goBack();
    await sheet.waitFor({ state: 'detached' });
    await expect.poll(() => new URL(h.page.url()).pathname + new URL(h.page.url()).search).toBe(`/channels/${GUILD}/${GENERAL}`);
    await h.page.getByRole('textbox', { name: 'Сообщение' }).waitFor();

    await h.page.goForward();
    await sheet.getByText('Берём палатки или едем на день?', { exact: true }).waitFor();
    await sheet.getByRole('button', { name: 'Закрыть ветку и вернуться в канал' }).click();
    await sheet.waitFor({ state: 'detached' });
    await expect.poll(marker).toBeNull();
    await expect.poll(() => new URL(h.page.url()).searchParams.get('thread')).toBeNull();
    await h.page.getByRole('textbox', { name: 'Сообщение' }).waitFor();
  });
});
