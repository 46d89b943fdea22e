// What one row of the invite list says (author, notes, uses, end), which roles a link may grant,
// and the tip under the create panel's choices.
import { склонение } from '../../../shared/text';
import { beyond, can, PERM } from '../../../shared/permissionBits';
import type { CustomRole, GuildDetail } from '../../../shared/wire/guilds';
import type { GuildInvite } from '../../../shared/wire/guildInvites';
import { ownPermissions, ownRank } from '../../../shared/rank';

export const LIFETIMES = [
  { label: '1 час', часов: 1 },
  { label: '1 день', часов: 24 },
  { label: '7 дней', часов: 168 },
  { label: '30 дней', часов: 720 },
  { label: 'Бесконечно', часов: 0 },
] as const;
export const USES = [
  { label: '1', входов: 1 },
  { label: '5', входов: 5 },
  { label: '25', входов: 25 },
  { label: '100', входов: 100 },
  { label: '∞', входов: 0, tip: 'Без предела' },
] as const;
export const PAUSE_TERMS = [
  { label: '15 минут', seconds: 900 },
  { label: '1 час', seconds: 3600 },
  { label: '6 часов', seconds: 21600 },
  { label: '24 часа', seconds: 86400 },
  { label: 'Бессрочно', seconds: -1 },
] as const;
export const ROLES_PER_LINK = 5;

type RolesGuild = Pick<GuildDetail, 'ownerId' | 'roles' | 'me' | 'members'>;

/** The roles this user may hand out by a link: none without the right to manage roles. */
export function linkAssignableRoles(guild: RolesGuild | null, me: string | null): CustomRole[] {
  if (!guild || !me) return [];
  const mask = ownPermissions(guild, me);
  if (!can(mask, PERM.MANAGE_ROLES)) return [];
  const roles = guild.roles ?? [];
  if (guild.ownerId === me || guild.me?.owner) return roles;
  const top = ownRank(guild, me).topRole;
  return roles.filter((role) => role.position < top && !beyond(role.permissions, mask));
}

export function authorName(invite: GuildInvite, members: GuildDetail['members']): string {
  const member = members.find((item) => item.steamId64 === invite.createdBy);
  return member?.nickname || member?.name || invite.createdByName || 'Автор больше недоступен';
}

/** The second line under a code: temporary membership and the roles it grants. */
export function inviteNotes(invite: GuildInvite, roles: readonly CustomRole[] | null): string {
  const notes: string[] = [];
  if (invite.temporary) notes.push('Временное членство');
  const ids = invite.roleIds ?? [];
  if (ids.length > 0) {
    if (roles) notes.push(`Роли при вступлении: ${ids.map((id) => roles.find((role) => role.id === id)?.name ?? 'роль больше недоступна').join(', ')}`);
    else notes.push(`${ids.length} ${склонение(ids.length, ['роль', 'роли', 'ролей'])} при вступлении`);
  }
  return notes.join(' · ');
}

export const usesText = (invite: GuildInvite): string => (invite.maxUses > 0 ? `${invite.uses} / ${invite.maxUses}` : String(invite.uses));

const SHORT_DATE = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'short' });
export const endText = (invite: GuildInvite): string => (invite.expiresAt ? SHORT_DATE.format(new Date(invite.expiresAt)) : 'Бесконечно');

export function createTip(choice: { часов: number; входов: number; временное: boolean }): string {
  if (choice.временное) return 'Вошедший по этой ссылке уйдёт с сервера, как только выйдет из сети, — если до тех пор ему не выдадут роль. Поэтому роли по такой ссылке не выдаются.';
  if (choice.часов === 0 && choice.входов === 0) return 'Бессрочная ссылка без предела пускает всех, у кого она есть, пока вы не закроете её в списке ниже.';
  if (choice.часов === 0) return `Бессрочная ссылка перестанет пускать после ${choice.входов} ${склонение(choice.входов, ['входа', 'входов', 'входов'])} — или раньше, если вы закроете её в списке ниже.`;
  return 'Короткая ссылка на одного безопаснее долгой: чем дольше живёт, тем дальше расходится её адрес.';
}
