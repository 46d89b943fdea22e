// The open guild's roles as the consent dialog offers them: the everyone role first, then the
// roles from the highest down, with the manager's own rank that bounds what they may hand out.
import { DEFAULT_PERMISSIONS, EVERYONE_ROLE_ID } from '../../../shared/permissionBits';
import { ownRank } from '../../../shared/rank';
import type { GuildDetail } from '../../../shared/wire/guilds';
import type { BotAuthorizeProps } from '../consent/BotAuthorizeModal';

export function consentRoles(guild: GuildDetail, me: string): NonNullable<BotAuthorizeProps['roles']> {
  const everyone = { id: EVERYONE_ROLE_ID, name: '@everyone', managed: false, permissions: DEFAULT_PERMISSIONS, position: 0 };
  const own = [...(guild.roles ?? [])].sort((a, b) => b.position - a.position).map((role) => ({ id: role.id, name: role.name, managed: role.managed === true, permissions: role.permissions, position: role.position }));
  return { list: [everyone, ...own], managerRank: ownRank(guild, me) };
}
