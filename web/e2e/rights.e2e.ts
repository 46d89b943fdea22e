// Rights the stand-in counts from roles and overwrites, through the existing screens: channel
// editing offered once a role grants it, a move refused after the role was taken, a channel whose
// view an overwrite denies.
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { control, feedSettled, signedInAgain, useHarness } from './harness';
import { dragAbove } from './rowDrag';

const h = useHarness();
const ALICE = '76561198000000001';
const CINEMA = '910000000000000002';
const TALK = '912000000000000011';
const WATCH = '912000000000000012';

type Channel = { id: string; position: number };
const cinema = () => h.service.state.guilds.get(CINEMA) as unknown as { channels: Channel[] };
const list = () => h.page.getByRole('navigation', { name: 'Каналы сервера Кино по пятницам' });
const names = () => list().locator('.channel-name').allTextContents();
const row = (name: string) => list().locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: name }) });
const createChannel = () => list().getByRole('button', { name: 'Создать канал', exact: true });
const rights = (body: Record<string, unknown>) => control(h.service, 'guild-rights', { guildId: CINEMA, ...body });
const KEEPER = { id: 'r-keeper', guildId: CINEMA, name: 'Киномеханик', color: null, position: 1, permissions: PERM.MANAGE_CHANNELS };

async function openCinema(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${TALK}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await row('обсуждение').locator('.channel[data-active="true"]').waitFor();
  await h.page.locator('.chat-scroll').waitFor();
  await feedSettled(h.page);
}

beforeEach(async () => {
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await control(h.service, 'seed', {});
});

describe('rights counted by the stand-in', () => {
  it('offers channel editing once a role grants it, and a move sent after the role was taken is refused', async () => {
    await openCinema();
    expect(await createChannel().count()).toBe(0);
    await rights({ roles: [KEEPER], memberRoles: { [ALICE]: [KEEPER.id] } });
    await createChannel().waitFor();
    // Taken away without the news reaching the page yet: the page still offers the move.
    await rights({ memberRoles: { [ALICE]: [] }, silent: true });
    await dragAbove(h.page, row('что-смотрим'), row('обсуждение'));
    await h.page.getByText('Не хватает прав на управление каналами этого сервера.').first().waitFor();
    await expect.poll(names).toEqual(['обсуждение', 'что-смотрим']);
    expect(cinema().channels.find((channel) => channel.id === WATCH)?.position).toBe(1);
  });

  it('an overwrite denying the view locks the channel for that member and hides its history', async () => {
    await rights({ overwrites: { [WATCH]: [{ targetType: 'member', targetId: ALICE, allow: 0, deny: PERM.VIEW_CHANNEL }] } });
    await openCinema();
    await row('что-смотрим').locator('.channel[data-locked="true"]').waitFor();
    const status = (id: string) => h.page.evaluate(async (channelId) => (await fetch(`/api/channels/${channelId}/messages?after=0`)).status, id);
    expect([await status(WATCH), await status(TALK)]).toEqual([404, 200]);
  });
});
