// What the frames about servers change: the list, the open server's channels, roles and members,
// the raid guard, join requests, the signals its settings screens follow and the server events.
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { безПустогоВКадре } from '../../shared/wire/slim';
import { me } from '../core/currentUser';
import { permissionsDuringLoad } from './guildLoadJournal';
import { setEmojiLimit, useStickerLibraries } from '../expressions';
import { refreshOwnPermissions } from './ownPermissions';
import { moveOwnership } from './ownerMove';
import { purgeDeniedChannelReads, invalidateThreadPermissions } from '../threads';
import { forgetVoiceRoom, leaveGuildCall, markDeletedChannels, nameVoiceRooms, renameVoiceRoom } from '../calls';
import { dismissToast, moveTo, serviceToast, showToast, закрытьЗаявкуНаВход, закрытьПрихожую, открытьЗнакомство } from '../view';
import { collapsedSavePending } from './listOrders';
import { rolesForLevel } from './roleStyles';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { onFrames, onFrameFamily, type FrameBody, type FrameHandler } from '../core/frames';
import { FRAME_FAMILY_SCHEMAS } from '../../shared/wire/frameSchemas';
import { принятьКадрСобытия, type EventCallbacks } from './guildEvents';
import { selectGuild, loadGuilds } from './guildActions';
import { showSystemNotice } from '../core/systemNotice';
import { dropFeed, forgetChannels, isDenied, learnChannelGuilds, noteTimeout, retimeSlowmode, takeOwnRoles } from '../chat';
import { setGuilds } from './setGuilds';
import { saveList } from '../core/savedLists';
import { timerDelay } from '../../shared/timerDelay';
import { разобратьНабег } from '../../shared/wire/guilds';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);

function removeGuildLocally(guildId: string): void {
  const state = app();
  const channels = new Set(Object.entries(state.channelGuild).filter(([, guild]) => guild === guildId).map(([channel]) => channel));
  for (const channel of state.guild?.id === guildId ? state.guild.channels : []) channels.add(channel.id);
  const open = state.currentGuildId === guildId;
  inOneWrite(() => {
    setGuilds((current) => ({ guilds: current.guilds.filter((guild) => guild.id !== guildId), ...(open ? { guild: null } : {}) }));
    forgetChannels(channels);
    if (open) moveTo((current) => ({ currentGuildId: null, currentChannelId: null, view: current.view === 'guild' ? 'home' : current.view }));
  });
  закрытьПрихожую(guildId);
}
function guildName(guildId: string): string | undefined {
  return app().guilds.find((guild) => guild.id === guildId)?.name;
}
function patchOpenGuild(guildId: string, change: (guild: NonNullable<AppState['guild']>) => NonNullable<AppState['guild']>): void {
  setGuilds((state) => (state.guild?.id === guildId ? { guild: change(state.guild) } : {}));
}
// A level change puts the role styles it unlocks or locks in force at once; the stored choices stay.
function withLevelStyles(guild: NonNullable<AppState['guild']>): NonNullable<AppState['guild']> {
  if (!guild.roles) return guild;
  const roles = rolesForLevel(guild.roles, guild.level);
  return roles === guild.roles ? guild : { ...guild, roles: [...roles] };
}
function onGuildUpdate(d: FrameBody, reply?: ConnectionBoundReply): void {
  if (!str(d.guildId)) return;
  const guildId = d.guildId;
  const patch: FrameBody = {};
  for (const key of ['name', 'icon', 'badge', 'ownerId', 'defaultNotificationLevel']) if (d[key] !== undefined) patch[key] = d[key];
  if (reply?.current()) for (const key of ['level', 'boosts', 'boostRevision']) if (d[key] !== undefined) patch[key] = d[key];
  const user = me();
  const before = app().guilds.find((guild) => guild.id === guildId);
  if (user && d.ownerId === user.steamId64 && before && before.ownerId !== user.steamId64) {
    serviceToast(`owner-${guildId}`, 'Сервер', `Вам передали сервер «${str(d.name) ? d.name : before.name}». Теперь вы его владелец.`);
  }
  if (str(d.ownerId)) moveOwnership(guildId, d.ownerId);
  if (patch.level !== undefined && patch.level !== before?.level) useStickerLibraries.getState().ступень(guildId, str(patch.level) ? patch.level : null);
  const openOnly: FrameBody = {};
  for (const key of ['systemChannelId', 'afkChannelId', 'afkTimeoutSecs', 'memberListLabel', 'verification', 'invitesPaused', 'invitesPausedUntil', 'invitePauseServerNow', 'boostGoal', 'boostBarShown', 'header']) {
    if (d[key] !== undefined) openOnly[key] = d[key];
  }
  setGuilds((state) => ({
    guilds: state.guilds.map((guild) => (guild.id === guildId ? { ...guild, ...patch } : guild)),
    ...(state.guild?.id === guildId ? { guild: withLevelStyles({ ...state.guild, ...patch, ...openOnly }) } : {}),
  }));
  if (Number.isSafeInteger(d.emojiMax) && (d.emojiMax as number) >= 0) setEmojiLimit(guildId, d.emojiMax as number);
}
function onChannelUpdate(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  const fields: FrameBody = {};
  for (const key of ['name', 'topic', 'private', 'nsfw', 'pinned', 'slowmode', 'userLimit']) if (d[key] !== undefined) fields[key] = d[key];
  inOneWrite(() => {
    const state = app();
    if (fields.topic !== undefined && isDenied(state, channelId)) fields.topic = null;
    if (!state.guild?.channels.some((channel) => channel.id === channelId)) return;
    const previous = state.guild.channels.find((channel) => channel.id === channelId);
    setGuilds({ guild: { ...state.guild, channels: state.guild.channels.map((channel) => (channel.id === channelId ? { ...channel, ...fields } : channel)) } });
    if (str(fields.name)) renameVoiceRoom(channelId, fields.name);
    if (typeof fields.slowmode === 'number') retimeSlowmode(channelId, previous?.slowmode, fields.slowmode);
  });
}
function onChannelDelete(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  markDeletedChannels([channelId]);
  inOneWrite(() => {
    dropFeed(channelId);
    forgetVoiceRoom(channelId);
    const state = app();
    const guild = state.guild ? { ...state.guild, channels: state.guild.channels.filter((channel) => channel.id !== channelId) } : null;
    setGuilds({ guild });
    moveTo({ currentChannelId: state.currentChannelId === channelId ? (guild?.channels.find((channel) => channel.type === 'text')?.id ?? null) : state.currentChannelId });
  });
}
function onChannelPerms(d: FrameBody): void {
  if (!str(d.guildId)) return;
  const items = Array.isArray(d.items) ? (d.items as FrameBody[]) : [{ channelId: d.channelId, permissions: d.permissions }];
  const valid = items.filter((item) => str(item.channelId) && typeof item.permissions === 'number') as { channelId: string; permissions: number }[];
  permissionsDuringLoad(d.guildId, valid);
  patchOpenGuild(d.guildId, (guild) => ({
    ...guild,
    channelPerms: { ...(guild.channelPerms ?? {}), ...Object.fromEntries(valid.map((item) => [item.channelId, item.permissions])) },
  }));
  invalidateThreadPermissions(valid.map((item) => item.channelId));
  const denied = valid.filter((item) => (item.permissions & 1024) === 0).map((item) => item.channelId);
  if (denied.length === 0) return;
  purgeDeniedChannelReads(denied);
  moveTo((state) => {
    const lost = state.currentChannelId !== null && denied.includes(state.currentChannelId);
    const next = lost ? (state.guild?.channels.find((channel) => channel.type === 'text' && !denied.includes(channel.id))?.id ?? null) : state.currentChannelId;
    return { currentChannelId: next };
  });
}

const GUILD_FRAMES: Record<string, FrameHandler> = {
  'guild:update': onGuildUpdate,
  'guild:delete': (d) => {
    if (!str(d.guildId)) return;
    const guild = app().guilds.find((item) => item.id === d.guildId);
    const open = app().guild?.id === d.guildId ? (app().guild?.channels ?? []).map((channel) => channel.id) : [];
    const channels = [...new Set([...open, ...Object.entries(app().channelGuild).filter(([, id]) => id === d.guildId).map(([channel]) => channel)])];
    markDeletedChannels(channels);
    leaveGuildCall(d.guildId);
    for (const channel of channels) dismissToast(`kick-${channel}`);
    removeGuildLocally(d.guildId);
    if (guild && guild.ownerId !== me()?.steamId64) serviceToast(`guild-deleted-${d.guildId}`, 'Сервер', `Сервер «${guild.name}» удалён`);
  },
  'guild:kicked': (d) => {
    if (!str(d.guildId)) return;
    const name = guildName(d.guildId);
    leaveGuildCall(d.guildId);
    removeGuildLocally(d.guildId);
    serviceToast(`kicked-${d.guildId}`, 'Сервер', `Вас удалили с сервера «${name ?? 'сервера'}»`);
  },
  'guild:banned': (d) => {
    if (!str(d.guildId)) return;
    const name = guildName(d.guildId);
    removeGuildLocally(d.guildId);
    if (app().officialGuild?.id === d.guildId) setGuilds({ officialGuild: null });
    serviceToast(`banned-${d.guildId}`, name ? `Бан на «${name}»` : 'Бан на сервере', str(d.reason) && d.reason !== '' ? `Причина: ${d.reason}` : 'Вернуться по приглашению не получится.');
  },
  'guild:layout': (d) => {
    if (!str(d.guildId) || !Array.isArray(d.channels) || !Array.isArray(d.categories)) return;
    patchOpenGuild(d.guildId, (guild) => {
      const known = new Map(guild.channels.map((channel) => [channel.id, channel]));
      const readable = (id: string) => !guild.channelPerms || !(id in guild.channelPerms) || (guild.channelPerms[id] & 1024) !== 0;
      const channels = (d.channels as FrameBody[])
        .filter((channel) => str(channel.id))
        .map((channel) => ({ ...(known.get(channel.id as string) ?? {}), ...channel, ...(readable(channel.id as string) ? {} : { topic: null }) })) as typeof guild.channels;
      return { ...guild, channels, categories: d.categories as typeof guild.categories };
    });
  },
  'channel:create': (d) => {
    const frame = безПустогоВКадре('channel:create', d);
    if (!str(frame.guildId) || !obj(frame.channel) || !str(frame.channel.id)) return;
    const channel = { categoryId: null, topic: null, ...frame.channel } as NonNullable<AppState['guild']>['channels'][number];
    inOneWrite(() => {
      learnChannelGuilds({ [channel.id]: frame.guildId as string });
      if (channel.type === 'voice') nameVoiceRooms({ [channel.id]: channel.name });
      setGuilds((state) => {
        const guild = state.guild;
        return guild && guild.id === frame.guildId && !guild.channels.some((item) => item.id === channel.id) ? { guild: { ...guild, channels: [...guild.channels, channel] } } : {};
      });
    });
  },
  'channel:update': onChannelUpdate,
  'channel:delete': onChannelDelete,
  'channel:perms': onChannelPerms,
  'roles:update': (d) => {
    if (!str(d.guildId) || !Array.isArray(d.roles)) return;
    patchOpenGuild(d.guildId, (guild) => ({ ...guild, roles: d.roles as typeof guild.roles }));
    // A role's new rights may be the user's own: the service counts them again.
    void refreshOwnPermissions(d.guildId);
  },
  'member:add': (d) => {
    if (!str(d.guildId) || !obj(d.member) || !str(d.member.steamId64)) return;
    const member = { avatar: null, nickname: null, ...d.member } as NonNullable<AppState['guild']>['members'][number];
    patchOpenGuild(d.guildId, (guild) =>
      guild.members.some((item) => item.steamId64 === member.steamId64)
        ? { ...guild, members: guild.members.map((item) => (item.steamId64 === member.steamId64 ? member : item)) }
        : { ...guild, members: [...guild.members, member], memberCount: (guild.memberCount ?? guild.members.length) + 1 },
    );
  },
  'member:remove': (d) => {
    if (!str(d.guildId) || !str(d.userId)) return;
    patchOpenGuild(d.guildId, (guild) => ({
      ...guild,
      members: guild.members.filter((member) => member.steamId64 !== d.userId),
      memberCount: Math.max(0, (guild.memberCount ?? guild.members.length) - 1),
    }));
  },
  'member:update': (d) => {
    if (!str(d.guildId) || !str(d.userId)) return;
    patchOpenGuild(d.guildId, (guild) => ({
      ...guild,
      members: guild.members.map((member) => {
        if (member.steamId64 !== d.userId) return member;
        const next = { ...member };
        if (d.nickname !== undefined) next.nickname = d.nickname as string | null;
        if ((d.role === 'admin' || d.role === 'member') && member.role !== 'owner') next.role = d.role;
        if (obj(d.look)) next.look = d.look;
        return next;
      }),
    }));
    if (d.userId === me()?.steamId64 && d.role !== undefined) void refreshOwnPermissions(d.guildId);
  },
  'member:roles': (d) => {
    if (!str(d.guildId) || !Array.isArray(d.changes)) return;
    const guildId = d.guildId;
    const changes = new Map((d.changes as FrameBody[]).map((change) => [change.userId as string, change.roleIds as string[]]));
    patchOpenGuild(guildId, (guild) => ({
      ...guild,
      members: guild.members.map((member) => (changes.has(member.steamId64) ? { ...member, roleIds: changes.get(member.steamId64) } : member)),
    }));
    const user = me()?.steamId64;
    const mine = user === undefined ? undefined : changes.get(user);
    if (!mine) return;
    takeOwnRoles(guildId, mine);
    // The service's own count of the user's rights follows the new roles.
    void refreshOwnPermissions(guildId);
  },
  'member:timeout': (d) => {
    if (!str(d.guildId) || !str(d.userId) || app().guild?.id !== d.guildId) return;
    noteTimeout(d.userId, str(d.until) && Date.parse(d.until) > Date.now() ? d.until : null);
  },
  'member:voice-restriction': (d) => {
    const frame = безПустогоВКадре('member:voice-restriction', d);
    if (!str(frame.guildId) || !str(frame.userId) || app().guild?.id !== frame.guildId) return;
    setGuilds((state) => {
      const voiceRestrictions = { ...state.voiceRestrictions };
      const muted = frame.muted === true;
      const deafened = frame.deafened === true;
      if (muted || deafened) voiceRestrictions[frame.userId as string] = { muted, deafened };
      else delete voiceRestrictions[frame.userId as string];
      return { voiceRestrictions };
    });
  },
  'mod:log': (d) => {
    if (str(d.text)) serviceToast(`mod-${d.text}`, 'Модерация', d.text);
  },
  'bans:changed': (d) => {
    if (d === (app().currentGuildId as unknown)) setGuilds((state) => ({ баныОбновлены: state.баныОбновлены + 1 }));
  },
  'invites:changed': (d) => {
    if (d === (app().currentGuildId as unknown)) setGuilds((state) => ({ ссылкиОбновлены: state.ссылкиОбновлены + 1 }));
  },
  'guild:order': (d) => saveList(STORAGE_KEYS.guildOrder, d.order, (guildOrder) => setGuilds({ guildOrder })),
  'me:collapsed': (d) => {
    if (!collapsedSavePending()) saveList(STORAGE_KEYS.catCollapsedAll, d.collapsed, (collapsed) => setGuilds({ collapsed }));
  },
};


/** Guild event frames raise toasts and system notices, and open the guild when it is not the current one. */
const EVENT_CALLBACKS: EventCallbacks = {
  тост: showToast,
  уведомить: showSystemNotice,
  наСервер: (guildId) => {
    if (app().currentGuildId !== guildId) void selectGuild(guildId);
  },
};


const raidTimers = new Map<string, ReturnType<typeof setTimeout>>();

/** The raid guard of the guild goes off at `until`, unless a newer state replaced it. */
function armRaidEnd(guildId: string, until: number): void {
  const timer = setTimeout(() => {
    if (until > Date.now()) return armRaidEnd(guildId, until);
    raidTimers.delete(guildId);
    setGuilds((state) => {
      if (state.набеги[guildId]?.until !== until) return {};
      const набеги = { ...state.набеги };
      delete набеги[guildId];
      return { набеги };
    });
  }, timerDelay(until - Date.now()));
  raidTimers.set(guildId, timer);
}

const JOIN_FRAMES: Record<string, FrameHandler> = {
  'guild:raid': (d) => {
    if (!str(d.guildId)) return;
    const guildId = d.guildId;
    const raid = разобратьНабег(d);
    const was = app().набеги[guildId];
    clearTimeout(raidTimers.get(guildId));
    raidTimers.delete(guildId);
    setGuilds((state) => {
      const набеги = { ...state.набеги };
      if (raid) набеги[guildId] = raid;
      else delete набеги[guildId];
      return { набеги };
    });
    if (raid) armRaidEnd(guildId, raid.until);
    else if (was && was.until > Date.now() && d.byId !== me()?.steamId64 && str(d.by)) {
      serviceToast(`raidlift-${guildId}`, 'Защита от набега', `${d.by} снял(а) защиту: новые аккаунты снова входят и пишут.`);
    }
  },
  'join-requests:changed': (d) => {
    if (!str(d.guildId)) return;
    const guild = app().guilds.find((item) => item.id === d.guildId);
    if (d.added && guild) {
      serviceToast(`join-review-${guild.id}`, guild.name, 'Новая заявка на вступление ждёт рассмотрения.', {
        действие: {
          label: 'Рассмотреть заявку',
          сделать: () => window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId: guild.id, section: 'requests' } })),
        },
      });
    }
    if (app().currentGuildId === d.guildId) setGuilds((state) => ({ заявкиОбновлены: state.заявкиОбновлены + 1 }));
  },
  'join-settings:changed': (d) => {
    if (app().currentGuildId === d.guildId) setGuilds((state) => ({ входОбновлён: state.входОбновлён + 1 }));
  },
  'join-request:decided': (d) => {
    if (!str(d.guildId)) return;
    const guildId = d.guildId;
    const title = str(d.name) && d.name !== '' ? d.name : 'Сервер';
    if (app().заявкаНаВход?.guildId === guildId) закрытьЗаявкуНаВход();
    if (d.status === 'approved') {
      serviceToast(`joinreq-${guildId}`, title, 'Заявку одобрили — сервер появился в списке.');
      const welcome = obj(d.welcome) ? d.welcome : {};
      void loadGuilds().then(() => {
        if (welcome.rules === true || welcome.onboarding === true) открытьЗнакомство(guildId);
      });
    } else if (d.status === 'rejected') {
      serviceToast(`joinreq-${guildId}`, title, str(d.reason) && d.reason !== '' ? `Заявку отклонили: ${d.reason}` : 'Заявку отклонили.', { тон: 'отказ' });
    }
  },
  'guilds:sync': () => void loadGuilds(),
};


/** The guild, join-request and guild event frames. */
export function installGuildFrames(): void {
  onFrames(GUILD_FRAMES);
  onFrames(JOIN_FRAMES);
  onFrameFamily('event:', FRAME_FAMILY_SCHEMAS['event:'], (frame) => принятьКадрСобытия(frame, EVENT_CALLBACKS));
}

export function resetRaidGuards(): void {
  for (const timer of raidTimers.values()) clearTimeout(timer);
  raidTimers.clear();
}
