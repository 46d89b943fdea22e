// A group conversation's member list on request: the people in its call first, the creator marked,
// and the creator's removal of a member through the stand-in.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const VERA = '76561198000000003';
const GROUP = 'g-trip';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const list = () => h.page.getByRole('list', { name: 'Участники группы' });

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed', {});
  await control(h.service, 'seed-group', { id: GROUP, name: 'Поход', createdBy: ALICE, memberIds: [ALICE, BORIS, VERA] });
  await h.page.goto(`${h.service.origin}/channels/@me/${GROUP}`);
  await frame().waitFor();
});

describe('group member list', () => {
  it('opens on request, lists the call first, and lets the creator remove a member', async () => {
    const { page, service } = h;
    const toggle = page.getByRole('button', { name: 'Участники', exact: true });
    await toggle.waitFor();
    expect(await list().count()).toBe(0);
    await toggle.click();
    await list().getByRole('heading', { name: 'Участники — 3' }).waitFor();
    expect(await list().locator('.member').first().textContent()).toContain('(вы)');
    expect(await list().getByText('создатель группы').count()).toBe(1);

    await control(service, 'gateway/push', { frame: { t: 'voice:state', d: { channelId: GROUP, users: [{ id: VERA, name: 'Вера Лунная', muted: true, deafened: false, sharing: false, cam: true }] } } });
    await list().getByRole('heading', { name: 'В разговоре — 1' }).waitFor();
    const vera = list().locator(`[data-row-key="${VERA}"]`);
    await vera.getByLabel('Включена камера').waitFor();

    await vera.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Удалить из группы' }).click();
    await page.getByRole('alertdialog', { name: 'Удалить из группы?' }).getByRole('button', { name: 'Удалить' }).click();
    await vera.waitFor({ state: 'detached' });
    expect([...(service.state.conversations.get(GROUP) ?? [])].sort()).toEqual([ALICE, BORIS]);
  });
});
