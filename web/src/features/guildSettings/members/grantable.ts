// Which roles a manager may give or take from a member: none without the right to manage roles or a
// rank above the member (oneself excepted); then every role but bots' ones for the owner, else the
// roles strictly below the manager's rank that grant no bit the manager lacks.
import { beyond, hasPerm, какВыдаёт, type Rank } from '../../../shared/permissionBits';
import type { CustomRole } from '../../../shared/wire/guilds';
import { outranks } from '../../../shared/rank';

export interface Manager {
  id: string;
  rank: Rank;
  permissions: number;
}

export function grantableFor(manager: Manager, member: { id: string; rank: Rank }, roles: readonly CustomRole[]): CustomRole[] {
  if (!hasPerm(manager.permissions, 'MANAGE_ROLES')) return [];
  if (member.id !== manager.id && !outranks(manager.rank, member.rank, member.id, manager.id)) return [];
  const mine = какВыдаёт(manager.permissions);
  return roles.filter((role) => role.managed !== true && (manager.rank.owner || (role.position < manager.rank.topRole && !beyond(role.permissions, mine))));
}
