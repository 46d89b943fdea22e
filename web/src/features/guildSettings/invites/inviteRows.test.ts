import { describe, expect, it } from 'vitest';
import { PERM } from '../../../shared/permissionBits';
import { createTip, inviteNotes, linkAssignableRoles } from './inviteRows';

const ME = 'u-me';
const role = (id: string, position: number, permissions = 0) => ({ id, guildId: 'g1', name: id, color: null, position, permissions });
const ROLES = [role('high', 5), role('low', 1), role('loud', 1, PERM.MANAGE_MESSAGES), role('plain', 2)];
const guild = (permissions: number, topRole: number, owner = false) => ({ ownerId: owner ? ME : 'u-owner', roles: ROLES, members: [], me: { permissions, topRole, owner, roleIds: [] } });
const invite = (extra: Record<string, unknown>) => ({ code: 'AAAA0001', createdBy: 'u1', createdByName: null, createdByAvatar: null, createdAt: '2026-12-01T10:00:00Z', expiresAt: null, maxUses: 0, uses: 0, ...extra });

describe('roles a link may grant', () => {
  it.each([
    ['nothing without the right to manage roles', guild(0, 9), []],
    ['every role to the owner', guild(0, 0, true), ['high', 'low', 'loud', 'plain']],
    ['roles below the top one and within own rights', guild(PERM.MANAGE_ROLES, 3), ['low', 'plain']],
  ])('%s', (_, server, ids) => expect(linkAssignableRoles(server, ME).map((item) => item.id)).toEqual(ids));
});

describe('the notes under a code', () => {
  it.each([
    ['temporary membership and role names, a lost role named so', invite({ temporary: true, roleIds: ['low', 'gone'] }), ROLES, 'Временное членство · Роли при вступлении: low, роль больше недоступна'],
    ['a count of roles while the server is not loaded', invite({ roleIds: ['a', 'b'] }), null, '2 роли при вступлении'],
    ['nothing for a plain link', invite({}), ROLES, ''],
  ])('%s', (_, row, roles, text) => expect(inviteNotes(row, roles)).toBe(text));
});

describe('the tip under the choices', () => {
  it.each([
    [{ часов: 0, входов: 0, временное: true }, /^Вошедший по этой ссылке/],
    [{ часов: 0, входов: 0, временное: false }, /^Бессрочная ссылка без предела/],
    [{ часов: 0, входов: 5, временное: false }, /после 5 входов — или раньше/],
    [{ часов: 0, входов: 1, временное: false }, /после 1 входа — или раньше/],
    [{ часов: 24, входов: 25, временное: false }, /^Короткая ссылка на одного/],
  ])('%o', (choice, text) => expect(createTip(choice)).toMatch(text));
});
