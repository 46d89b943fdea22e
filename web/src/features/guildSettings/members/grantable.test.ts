import { describe, expect, it } from 'vitest';
import { ALL_PERMISSIONS, permMask } from '../../../shared/permissionBits';
import type { CustomRole } from '../../../shared/wire/guilds';
import { grantableFor } from './grantable';

const role = (id: string, position: number, permissions = 0, managed?: true): CustomRole => ({ id, guildId: 'g', name: id, color: null, position, permissions, ...(managed ? { managed } : {}) });
const ROLES = [role('r2', 2), role('r4ban', 4, permMask('BAN_MEMBERS')), role('r5', 5), role('r7', 7), role('bot', 1, 0, true)];
const member = { id: 'm', rank: { owner: false, topRole: 1 } };
const ids = (list: CustomRole[]) => list.map((entry) => entry.id);

describe('roles a manager may toggle', () => {
  it('offers a manager at position 5 the roles below 5 without bits they lack', () => {
    const manager = { id: 'me', rank: { owner: false, topRole: 5 }, permissions: permMask('MANAGE_ROLES') };
    expect(ids(grantableFor(manager, member, ROLES))).toEqual(['r2']);
    const banning = { ...manager, permissions: permMask('MANAGE_ROLES', 'BAN_MEMBERS') };
    expect(ids(grantableFor(banning, member, ROLES))).toEqual(['r2', 'r4ban']);
  });

  it('offers the owner every role but bots', () =>
    expect(ids(grantableFor({ id: 'me', rank: { owner: true, topRole: 0 }, permissions: ALL_PERMISSIONS }, member, ROLES))).toEqual(['r2', 'r4ban', 'r5', 'r7']));

  it('offers nothing without the right or over an equal rank, but lets one change oneself', () => {
    const manager = { id: 'me', rank: { owner: false, topRole: 5 }, permissions: permMask('MANAGE_ROLES') };
    expect(grantableFor({ ...manager, permissions: 0 }, member, ROLES)).toEqual([]);
    expect(grantableFor(manager, { id: 'm', rank: { owner: false, topRole: 5 } }, ROLES)).toEqual([]);
    expect(ids(grantableFor(manager, { id: 'me', rank: manager.rank }, ROLES))).toEqual(['r2']);
  });
});
