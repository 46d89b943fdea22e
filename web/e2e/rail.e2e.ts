// The server rail against the stand-in: the saved order, a folder made by holding one server over
// another, and a refused save that leaves the rail as it was.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';
const CLUB = '910000000000000001';
const MOVIES = '910000000000000002';
const GAMES = '910000000000000003';

const tree = () => h.page.getByRole('tree', { name: 'Список серверов' });
const railNames = () => tree().locator(':scope > [role="treeitem"], :scope > .rail-folder > [role="treeitem"]').evaluateAll((items) => items.map((item) => item.getAttribute('data-tip')));
const entry = (name: string) => tree().getByRole('treeitem', { name, exact: false }).first();

async function holdOver(dragged: string, target: string, ms: number): Promise<void> {
  const from = await entry(dragged).boundingBox();
  const to = await entry(target).boundingBox();
  if (!from || !to) throw new Error('rail entries are not on screen');
  const { mouse } = h.page;
  await mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await mouse.down();
  await mouse.move(from.x + from.width / 2, from.y + from.height / 2 + 12, { steps: 3 });
  await mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
  await h.page.waitForTimeout(ms);
  await mouse.up();
}

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
});

async function withSavedRail(rail: unknown): Promise<void> {
  const alice = h.service.state.accounts.get(ALICE);
  if (alice) alice.settings = { ...alice.settings, guildRail: rail };
  await h.page.goto(`${h.service.origin}/channels/@me`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
}

describe('server rail', () => {
  it('shows the servers in the saved order, with servers the rail does not name after them', async () => {
    await withSavedRail([{ kind: 'guild', id: GAMES }, { kind: 'guild', id: CLUB }]);
    await expect.poll(railNames).toEqual(['Настолки', 'Северный клуб', 'Кино по пятницам']);
  });

  it('holding a server over another for 450 ms makes a collapsed folder and saves it', async () => {
    await withSavedRail([{ kind: 'guild', id: CLUB }, { kind: 'guild', id: MOVIES }, { kind: 'guild', id: GAMES }]);
    await expect.poll(railNames).toEqual(['Северный клуб', 'Кино по пятницам', 'Настолки']);
    await holdOver('Настолки', 'Северный клуб', 650);
    const folder = tree().getByRole('treeitem', { name: /^Папка серверов, 2 сервера/ });
    await folder.waitFor();
    expect(await folder.getAttribute('aria-expanded')).toBe('false');
    await expect
      .poll(async () => (await standRecord<{ guildRail?: unknown }[]>(h.service, 'settings-saves')).map((save) => save.guildRail).filter(Boolean).at(-1))
      .toMatchObject([{ kind: 'folder', name: 'Папка серверов', collapsed: true, guildIds: [CLUB, GAMES] }, { kind: 'guild', id: MOVIES }]);
    // Opening the folder is a rail change like any other.
    await folder.click();
    await expect.poll(() => folder.getAttribute('aria-expanded')).toBe('true');
  });

  it('a refused save keeps the previous rail and says so', async () => {
    await withSavedRail([{ kind: 'guild', id: CLUB }, { kind: 'guild', id: MOVIES }, { kind: 'guild', id: GAMES }]);
    await control(h.service, 'script', { method: 'PATCH', path: '/api/me/settings', status: 422, body: { error: 'invalid' } });
    await holdOver('Настолки', 'Кино по пятницам', 650);
    await h.page.getByText('Не удалось сохранить — проверьте связь и попробуйте снова.').waitFor();
    await expect.poll(railNames).toEqual(['Северный клуб', 'Кино по пятницам', 'Настолки']);
  });

  it('Alt+Down moves the focused server one place and keeps focus on it', async () => {
    await withSavedRail([{ kind: 'guild', id: CLUB }, { kind: 'guild', id: MOVIES }, { kind: 'guild', id: GAMES }]);
    await entry('Северный клуб').focus();
    await h.page.keyboard.press('Alt+ArrowDown');
    await expect.poll(railNames).toEqual(['Кино по пятницам', 'Северный клуб', 'Настолки']);
    await expect.poll(() => h.page.evaluate(() => document.activeElement?.getAttribute('data-tip'))).toBe('Северный клуб');
    await entry('Настолки').focus();
    await h.page.keyboard.press('Alt+ArrowDown');
    await h.page.waitForTimeout(500);
    expect(await railNames()).toEqual(['Кино по пятницам', 'Северный клуб', 'Настолки']);
  });

  it('hovering a server with people in voice shows a card of who is there beside the entry', async () => {
    await h.page.goto(`${h.service.origin}/channels/${CLUB}/912000000000000001`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await control(h.service, 'gateway/push', { frame: { t: 'voice:state', d: { channelId: '912000000000000004', users: [{ id: '76561198000000003', name: 'Вера Лунная' }] } } });
    const club = entry('Северный клуб');
    await club.locator('.rail-voice').waitFor();
    await club.hover();
    const card = h.page.getByRole('tooltip').filter({ hasText: 'В голосе' });
    await card.waitFor();
    const [place, box] = [await club.boundingBox(), await card.boundingBox()];
    expect(Math.round((box?.x ?? 0) - ((place?.x ?? 0) + (place?.width ?? 0)))).toBe(12);
    await h.page.mouse.move(600, 400);
    await card.waitFor({ state: 'detached' });
  });
});
