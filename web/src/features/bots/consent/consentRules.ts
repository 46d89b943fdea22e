// What the consent dialog offers and grants: the bot asks for a mask, the manager grants at most
// what they hold themselves, never ADMIN and always VIEW_CHANNEL, in at most 100 channels where
// they hold every granted bit; message events only while the bot may read messages; at most 10
// roles of each kind, none a bot's own or with ADMIN, and only those below the manager's rank.
import { ALL_PERMISSIONS, can, EVERYONE_ROLE_ID, handsOutRole, hasPerm, maskAnd, maskOr, maskWithout, permMask, PERM, type Rank } from '../../../shared/permissionBits';
import type { ConsentCard, ConsentGuild } from '../../../shared/wire/bots';

export const GRANTABLE = maskWithout(ALL_PERMISSIONS, PERM.ADMIN);
export const READING = permMask('VIEW_CHANNEL', 'READ_HISTORY');
export const VOICE = permMask('VIEW_CHANNEL', 'CONNECT');
export const MAX_CHANNELS = 100;
export const MAX_ROLES = 10;
export const MESSAGE_EVENTS = ['message.created', 'message.updated', 'message.deleted'] as const;
export const EVENTS = [
  { event: 'interaction.created', label: 'Команды и нажатия', reading: false },
  { event: 'message.created', label: 'Новые сообщения', reading: true },
  { event: 'message.updated', label: 'Изменения сообщений', reading: true },
  { event: 'message.deleted', label: 'Удалённые сообщения', reading: true },
] as const;

export interface Grant {
  permissions: number;
  readMessages: boolean;
  listenVoice: boolean;
  events: string[];
  channelIds: string[];
  roleIds: string[];
  managedRoleIds: string[];
}

type Channel = ConsentGuild['channels'][number];
const isChat = (channel: Channel) => channel.type === 'text' || channel.type === 'voice';
const isMessageEvent = (event: string) => (MESSAGE_EVENTS as readonly string[]).includes(event);

/** The mask the dialog asks for: the link's, else the bot's defaults, without ADMIN, with VIEW_CHANNEL. */
export const requestedMask = (linkMask: number | null, card: ConsentCard | null): number =>
  maskOr(maskAnd(linkMask ?? card?.application.defaultPermissions ?? 0, GRANTABLE), PERM.VIEW_CHANNEL);

/** A channel may carry the grant when the manager sees it and holds every granted bit there. */
export const eligible = (channel: Channel, mask: number): boolean => isChat(channel) && can(channel.permissions, maskOr(mask, PERM.VIEW_CHANNEL));

export const eligibleChannels = (guild: ConsentGuild, mask: number): Channel[] => guild.channels.filter((channel) => eligible(channel, mask));

export const readingAllowed = (guild: ConsentGuild, card: ConsentCard): boolean => guild.applicationFlags?.messageContent ?? card.application.messageContent;

/** The first choice on a guild: the installation as it stands, else what was asked within the manager's rights. */
export function initialGrant(guild: ConsentGuild, card: ConsentCard, asked: number): Grant {
  const installed = guild.installation;
  const allowed = readingAllowed(guild, card);
  if (installed) {
    const readMessages = installed.readMessages && allowed;
    return {
      permissions: installed.permissions,
      readMessages,
      listenVoice: installed.listenVoice,
      events: readMessages ? [...installed.events] : installed.events.filter((event) => !isMessageEvent(event)),
      channelIds: [...installed.channelIds],
      roleIds: [...installed.roleIds],
      managedRoleIds: [...installed.managedRoleIds],
    };
  }
  const permissions = maskAnd(asked, maskOr(guild.permissions, PERM.VIEW_CHANNEL));
  const readMessages = allowed && can(permissions, READING);
  return {
    permissions,
    readMessages,
    listenVoice: false,
    events: ['interaction.created', ...(readMessages ? MESSAGE_EVENTS : [])],
    channelIds: eligibleChannels(guild, permissions)
      .slice(0, MAX_CHANNELS)
      .map((channel) => channel.id),
    roleIds: [],
    managedRoleIds: [],
  };
}

/** A new mask and what follows from it; VIEW_CHANNEL and ADMIN are not the manager's to change. */
export function withMask(grant: Grant, guild: ConsentGuild, mask: number): Grant {
  const permissions = maskOr(maskWithout(mask, PERM.ADMIN), PERM.VIEW_CHANNEL);
  const stillEligible = new Set(eligibleChannels(guild, permissions).map((channel) => channel.id));
  const reading = can(permissions, READING);
  return {
    ...grant,
    permissions,
    channelIds: grant.channelIds.filter((id) => stillEligible.has(id)),
    readMessages: grant.readMessages && reading,
    events: reading ? grant.events : grant.events.filter((event) => !isMessageEvent(event)),
    listenVoice: grant.listenVoice && can(permissions, VOICE),
    managedRoleIds: can(permissions, PERM.MANAGE_ROLES) ? grant.managedRoleIds : [],
  };
}

export function withReading(grant: Grant, on: boolean): Grant {
  const others = grant.events.filter((event) => !isMessageEvent(event));
  return { ...grant, readMessages: on, events: on ? [...others, ...MESSAGE_EVENTS] : others };
}

/** "Отметить подходящие": the first 100 eligible channels. */
export const allEligible = (grant: Grant, guild: ConsentGuild): Grant => ({
  ...grant,
  channelIds: eligibleChannels(guild, grant.permissions)
    .slice(0, MAX_CHANNELS)
    .map((channel) => channel.id),
});

/** The body of the save: voice only with a voice channel, message events only while reading. */
export function grantBody(grant: Grant, guild: ConsentGuild): Grant {
  const voiceChosen = guild.channels.some((channel) => channel.type === 'voice' && grant.channelIds.includes(channel.id));
  return { ...grant, listenVoice: grant.listenVoice && voiceChosen, events: grant.readMessages ? grant.events : grant.events.filter((event) => !isMessageEvent(event)) };
}

const sameSet = (a: readonly string[], b: readonly string[]) => a.length === b.length && new Set(a).size === new Set([...a, ...b]).size;

/** After an uncertain save: whether the guild as read now shows exactly the attempted grant. */
export function attemptConfirmed(previous: ConsentGuild['installation'], now: ConsentGuild['installation'], grant: Grant): boolean {
  if (!now) return false;
  if (previous && (previous.id !== now.id || now.version <= previous.version)) return false;
  return (
    now.channelIds.length === grant.channelIds.length &&
    now.channelIds.every((id, index) => id === grant.channelIds[index]) &&
    now.permissions === grant.permissions &&
    now.readMessages === grant.readMessages &&
    now.listenVoice === grant.listenVoice &&
    sameSet(now.roleIds, grant.roleIds) &&
    sameSet(now.managedRoleIds, grant.managedRoleIds) &&
    sameSet(now.events, grant.events)
  );
}

/** A role of the guild as the integrations screen gives it, the everyone role among them. */
export interface ConsentRole {
  id: string;
  name: string;
  managed: boolean;
  permissions: number;
  position: number;
}

/** Roles for the bot's channel rules and rank: none a bot's own, none with ADMIN. */
export const assignableRoles = (roles: readonly ConsentRole[]): ConsentRole[] => roles.filter((role) => !role.managed && !hasPerm(role.permissions, 'ADMIN'));

/** Roles the bot may manage: the same without the everyone role. */
export const manageableRoles = (roles: readonly ConsentRole[]): ConsentRole[] => assignableRoles(roles).filter((role) => role.id !== EVERYONE_ROLE_ID);

/** Whether the manager may add or take off this role: everyone's always, else one they could hand out themselves. */
export const roleWithinRank = (role: ConsentRole, rank: Rank, mine: number): boolean => role.id === EVERYONE_ROLE_ID || handsOutRole(rank, mine, role);

/** A role ticked or unticked, the result in the order of the role list and never above 10. */
export function withRole(chosen: readonly string[], id: string, on: boolean, roles: readonly ConsentRole[]): string[] {
  if (on && (chosen.includes(id) || chosen.length >= MAX_ROLES)) return [...chosen];
  const next = new Set(on ? [...chosen, id] : chosen.filter((item) => item !== id));
  const order = roles.map((role) => role.id);
  return [...next].sort((a, b) => order.indexOf(a) - order.indexOf(b));
}

