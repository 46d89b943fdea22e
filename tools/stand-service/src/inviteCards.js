// The invite card a sent message carries, as the service finds it: the first invite link of the text
// whose code names a server or a group conversation here. A card whose code is gone reads as dead.
const INVITE_LINK = /https?:\/\/[^\s<]+?\/invite\/([A-Za-z0-9_-]{1,64})/g;

function serverCard(state, code) {
  const invite = state.invites.get(code);
  const guild = invite ? state.guilds.get(invite.guildId) : null;
  if (!guild) return null;
  const voice = invite.channelId ? guild.channels?.find((channel) => channel.id === invite.channelId) : null;
  return {
    channelId: voice?.id ?? null,
    channelName: voice?.name ?? null,
    guildId: guild.id,
    guildName: guild.name,
    guildIcon: guild.icon ?? null,
    code,
    memberCount: guild.members.size,
    online: guild.online ?? 0,
    ...(guild.createdAt ? { guildCreatedAt: guild.createdAt } : {}),
    ...(guild.badge ? { guildBadge: guild.badge } : {}),
  };
}

function groupCard(state, code) {
  const group = state.groupInvites.get(code);
  if (!group) return null;
  return { groupId: group.id ?? code, groupName: group.name ?? null, groupIcon: null, code, memberCount: group.members.size };
}

export function inviteCardFor(state, content) {
  for (const match of String(content).matchAll(INVITE_LINK)) {
    const card = serverCard(state, match[1]) ?? groupCard(state, match[1]);
    if (card) return card;
  }
  return null;
}

/** The stored card as a reader sees it now: dead once its code no longer opens anything. */
export function liveInvite(state, invite) {
  if (!invite?.code) return invite;
  const alive = 'groupId' in invite ? state.groupInvites.has(invite.code) : state.invites.has(invite.code);
  return alive ? invite : { ...invite, dead: true };
}
