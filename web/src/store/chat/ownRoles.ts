// The user's own roles as the service tells them, per guild; the flat set is what mentions of a
// role are matched against, so a guild's old roles leave it when that guild's new ones come in.
import { setChat } from './setChat';

export function takeOwnRoles(guildId: string, roleIds: readonly string[]): void {
  setChat((state) => {
    const old = new Set(state.myRolesByGuild[guildId] ?? []);
    const myRoleIds = new Set([...state.myRoleIds].filter((id) => !old.has(id)));
    for (const id of roleIds) myRoleIds.add(id);
    return { myRoleIds, myRolesByGuild: { ...state.myRolesByGuild, [guildId]: [...roleIds] } };
  });
}
