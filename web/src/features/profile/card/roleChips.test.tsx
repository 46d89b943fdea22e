// @vitest-environment jsdom
// The card's role chips show the member's roles; a change made on the card is shown while it is sent
// and until the member's roles move on, so a change made elsewhere is never hidden nor undone.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS } from '../../../shared/permissionBits';
import { ME, rest, setupRestStub } from '../../../store/core/restStubForTests';
import { setApp } from '../../../store/core/useApp';
import { onEvent } from '../../../store/session/frames';
import { RoleChips } from './RoleChips';

setupRestStub();
afterEach(cleanup);

const VERA = '76561198000000003';
const ROLE = { id: 'r1', guildId: 'g1', name: 'Модератор', color: null, position: 1, permissions: 0 };
const PATH = `/api/guilds/g1/members/${VERA}/roles/r1`;
const REMOVE = 'Снять роль «Модератор»';

function open(roleIds: string[]): void {
  const members = [
    { steamId64: ME, name: 'Алиса', avatar: null, nickname: null, role: 'owner' },
    { steamId64: VERA, name: 'Вера', avatar: null, nickname: null, roleIds },
  ];
  setApp({ guild: { id: 'g1', name: 'Клуб', icon: null, ownerId: ME, categories: [], channels: [], roles: [ROLE], members, me: { permissions: ALL_PERMISSIONS, topRole: 0, owner: true, roleIds: [] } } as never, currentGuildId: 'g1' });
  render(<RoleChips personId={VERA} me={ME} />);
}
const rolesElsewhere = (roleIds: string[]) => act(() => onEvent({ t: 'member:roles', d: { guildId: 'g1', changes: [{ userId: VERA, roleIds }] } }));
const sent = () => rest.fetches.filter((call) => call.url === PATH).map((call) => call.method);
const chip = () => screen.queryByRole('button', { name: REMOVE });

// The service's answer is read and the worker ends.
const answered = () => act(() => vi.advanceTimersByTimeAsync(50));

async function addHere(): Promise<void> {
  fireEvent.click(screen.getByRole('button', { name: '+ Добавить роль' }));
  fireEvent.click(screen.getByRole('option', { name: 'Модератор' }));
  await vi.waitFor(() => expect(sent()).toEqual(['PUT']));
}
async function removeHere(expected: string[]): Promise<void> {
  fireEvent.click(chip()!);
  await vi.waitFor(() => expect(sent()).toEqual(expected));
}

describe('role chips on the card', () => {
  it('a role given here and taken away elsewhere leaves the card', async () => {
    open([]);
    await addHere();
    rolesElsewhere(['r1']);
    await answered();
    expect(chip()).not.toBeNull();
    rolesElsewhere([]);
    expect(chip()).toBeNull();
    rolesElsewhere(['r1']);
    await removeHere(['PUT', 'DELETE']);
  });

  it('a role taken here and given back elsewhere shows again, and its removal removes', async () => {
    open(['r1']);
    await removeHere(['DELETE']);
    await answered();
    rolesElsewhere([]);
    expect(chip()).toBeNull();
    rolesElsewhere(['r1']);
    expect(chip()).not.toBeNull();
    await removeHere(['DELETE', 'DELETE']);
  });

  it('a role given here is taken off by its chip before the service’s frame arrives', async () => {
    open([]);
    await addHere();
    await answered();
    expect(chip()).not.toBeNull();
    await removeHere(['PUT', 'DELETE']);
    await answered();
    expect(chip()).toBeNull();
  });

  it('a refused change returns the chip to the member’s roles', async () => {
    open(['r1']);
    rest.answer = () => ({ status: 403, body: { error: 'no-rank' } });
    await removeHere(['DELETE']);
    await answered();
    expect(chip()).not.toBeNull();
  });
});
