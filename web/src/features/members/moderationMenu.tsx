// The moderation menu of a member of the open server, by the user's permission bits and rank.
import { ConfirmDialog, promptDialog } from '../../kit/confirm';
import type { MenuItem } from '../menus';
import { hasPerm, maskAll } from '../../shared/permissionBits';
import type { GuildDetail } from '../../shared/wire/guilds';
import { isBotUserId, type Member } from '../../shared/wire/people';
import * as store from '../../store';
import { entryOf, managesChannels } from '../../shared/entryRules';
import { joinVoice } from '../channels';
import { outranks, ownPermissions, ownRank, rankOf } from '../../shared/rank';

const NICKNAME_MAX = 32;
const TIMEOUTS: [string, number][] = [['5 минут', 5], ['10 минут', 10], ['1 час', 60], ['1 день', 1440], ['Неделя', 10080]];

export interface ModerationInputs {
  guild: GuildDetail;
  me: string;
  target: Member;
  name: string;
  now: number;
  timeouts: Record<string, string>;
  voiceStates: Record<string, { id: string }[]>;
  restriction: { muted: boolean; deafened: boolean } | undefined;
}

/** The voice room of this guild the person is in, if any. */
export function voiceRoomOf(guild: GuildDetail, voiceStates: ModerationInputs['voiceStates'], id: string): string | null {
  for (const channel of guild.channels) if (channel.type === 'voice' && voiceStates[channel.id]?.some((user) => user.id === id)) return channel.id;
  return null;
}

const roomBadge = (count: number, limit: number) => (limit > 0 ? `${count}/${limit}` : undefined);

/** The other voice rooms of the guild the user may switch to, refused ones disabled with the reason. */
function switchRoomItems(inputs: ModerationInputs, from: string): MenuItem[] {
  const { guild, me } = inputs;
  const manager = managesChannels(guild, me);
  const rooms = guild.channels.filter((channel) => channel.type === 'voice' && channel.id !== from).sort((a, b) => a.position - b.position);
  if (rooms.length === 0) return [{ label: 'Других голосовых каналов нет', disabled: true }];
  return rooms.map((channel) => {
    const occupants = inputs.voiceStates[channel.id] ?? [];
    const entry = entryOf(channel, { guild, manager, timeoutUntil: inputs.timeouts[me], occupants, userId: me, now: inputs.now });
    return {
      label: channel.name,
      disabled: entry.locked || entry.refusal !== null,
      hint: entry.refusal ?? undefined,
      trailing: roomBadge(occupants.length, channel.userLimit ?? 0),
      onClick: () => joinVoice(channel),
    };
  });
}

/** Whether the user may drag the person between voice rooms: an outranked member, with the move right. */
export function mayMoveBetweenRooms(guild: GuildDetail, me: string, target: Member | undefined, targetId: string): boolean {
  if (targetId === me || !hasPerm(ownPermissions(guild, me), 'MOVE_MEMBERS')) return false;
  return outranks(ownRank(guild, me), rankOf(guild, target), targetId, me);
}

/** Roles the user may hand out: every role for the owner, else those below their rank within their bits. */
export function grantableRoles(guild: GuildDetail, me: string) {
  const owner = guild.ownerId === me;
  const mine = ownRank(guild, me);
  const bits = ownPermissions(guild, me);
  return (guild.roles ?? []).filter((role) => owner || (role.position < mine.topRole && maskAll(bits, role.permissions)));
}

/** "Роли": the roles the user may hand this member or themself, each ticked while held. */
export function roleItems(guild: GuildDetail, me: string, target: Member): MenuItem[] {
  const id = target.steamId64;
  const mayGrant = hasPerm(ownPermissions(guild, me), 'MANAGE_ROLES') && (id === me || outranks(ownRank(guild, me), rankOf(guild, target), id, me));
  const roles = mayGrant && !isBotUserId(id) ? grantableRoles(guild, me) : [];
  if (roles.length === 0) return [];
  const held = new Set(target.roleIds ?? []);
  return [
    {
      label: 'Роли',
      submenu: roles.map((role) => ({
        label: role.name,
        checked: held.has(role.id),
        icon: <span className="role-dot" style={{ background: role.color ?? 'var(--text-muted)' }} />,
        onClick: () => void store.setMemberCustomRole(guild.id, id, role.id, !held.has(role.id)),
      })),
    },
  ];
}

export function moderationItems(inputs: ModerationInputs): MenuItem[] {
  const { guild, me, target, name } = inputs;
  const id = target.steamId64;
  const bits = ownPermissions(guild, me);
  const can = (perm: Parameters<typeof hasPerm>[1]) => hasPerm(bits, perm);
  const self = id === me;
  const above = outranks(ownRank(guild, me), rankOf(guild, target), id, me);
  const owner = guild.ownerId === me;
  const items: MenuItem[] = [];
  if (isBotUserId(id)) return items;
  if ((self && can('CHANGE_NICKNAME')) || (above && can('MANAGE_NICKNAMES'))) {
    items.push({
      label: self ? 'Изменить свой ник' : 'Изменить ник',
      onClick: async () => {
        const value = await promptDialog({
          title: self ? 'Ваш ник на этом сервере' : `Ник для «${name}»`,
          message: self ? 'Так вас будут видеть здесь. В личных сообщениях и на других серверах имя останется прежним.' : 'Это имя увидят на этом сервере. Имя аккаунта не меняется.',
          confirmLabel: 'Сохранить',
          input: { value: target.nickname ?? '', placeholder: target.name, maxLength: NICKNAME_MAX, hint: 'Пустое поле вернёт имя аккаунта.', allowEmpty: true },
        });
        if (value !== null && value.trim() !== (target.nickname ?? '')) void store.setMemberNickname(guild.id, id, value.trim());
      },
    });
  }
  items.push(...roleItems(guild, me, target));
  if (owner && !self && target.role !== 'owner') {
    items.push(
      target.role === 'admin'
        ? { label: 'Снять админа', onClick: () => void store.setMemberRole(guild.id, id, 'member') }
        : {
            label: 'Сделать админом',
            onClick: async () => {
              const yes = await ConfirmDialog({
                title: `Сделать «${name}» администратором?`,
                message: 'У участника появятся ВСЕ права на сервере, включая настройки каналов, роли, баны и удаление сервера из вашего списка. Снять можно здесь же.',
                confirmLabel: 'Сделать',
              });
              if (yes) void store.setMemberRole(guild.id, id, 'admin');
            },
          },
      {
        label: 'Передать сервер',
        danger: true,
        onClick: async () => {
          const yes = await ConfirmDialog({
            title: `Передать сервер «${guild.name}» — ${name}?`,
            message: `${name} станет владельцем: удалить сервер, передать его дальше и управлять админами сможет только новый владелец. Вы останетесь на сервере администратором. Вернуть сервер можно, только если новый владелец передаст его обратно.`,
            confirmLabel: 'Передать',
            danger: true,
          });
          if (!yes) return;
          const outcome = await store.transferGuild(guild.id, id);
          if (outcome.ok) store.showToast({ вид: 'служебное', тон: 'успех', id: `transfer-${guild.id}`, authorName: 'передача сервера', preview: `Сервер «${guild.name}» теперь принадлежит ${name}.` });
        },
      },
    );
  }
  const ownRoom = self ? voiceRoomOf(guild, inputs.voiceStates, me) : null;
  if (ownRoom !== null) items.push({ label: 'Перейти в канал', submenu: switchRoomItems(inputs, ownRoom) });
  const room = voiceRoomOf(guild, inputs.voiceStates, id);
  if (above && (room !== null || inputs.restriction)) {
    const voice: MenuItem[] = [];
    const restriction = inputs.restriction ?? { muted: false, deafened: false };
    if (can('MUTE_MEMBERS')) {
      voice.push({ label: restriction.muted ? 'Вернуть микрофон' : 'Заглушить для всех', onClick: () => void store.setVoiceRestriction(guild.id, id, { muted: !restriction.muted }) });
    }
    if (can('DEAFEN_MEMBERS')) {
      voice.push({ label: restriction.deafened ? 'Вернуть звук' : 'Отключить звук участнику', onClick: () => void store.setVoiceRestriction(guild.id, id, { deafened: !restriction.deafened }) });
    }
    if (room !== null && can('MOVE_MEMBERS')) {
      const others = guild.channels.filter((channel) => channel.type === 'voice' && channel.id !== room);
      voice.push(
        {
          label: 'Переместить в канал',
          submenu: others.map((channel) => {
            const count = inputs.voiceStates[channel.id]?.length ?? 0;
            const limit = channel.userLimit ?? 0;
            return {
              label: channel.name,
              disabled: limit > 0 && count >= limit,
              trailing: roomBadge(count, limit),
              onClick: () => void store.moveToVoice(room, id, channel.id),
            };
          }),
        },
        { label: 'Отключить от звонка', danger: true, onClick: () => void store.kickFromVoice(room, id) },
      );
    }
    if (voice.length > 0) voice[0] = { ...voice[0], sep: true };
    items.push(...voice);
  }
  if (above && can('TIMEOUT_MEMBERS')) {
    const until = Date.parse(inputs.timeouts[id] ?? '');
    items.push(
      Number.isFinite(until) && until > inputs.now
        ? { label: 'Снять тайм-аут', onClick: () => void store.timeoutMember(guild.id, id, 0) }
        : { label: 'Тайм-аут', submenu: TIMEOUTS.map(([label, minutes]) => ({ label, onClick: () => void store.timeoutMember(guild.id, id, minutes) })) },
    );
  }
  if (above && can('KICK_MEMBERS')) {
    items.push({
      label: 'Удалить с сервера',
      danger: true,
      onClick: async () => {
        const yes = await ConfirmDialog({ title: `Удалить «${name}» с сервера?`, message: 'Участник потеряет доступ к каналам, пока не получит новое приглашение.', confirmLabel: 'Удалить', danger: true });
        if (yes) void store.kickMember(guild.id, id);
      },
    });
  }
  if (above && can('BAN_MEMBERS')) {
    items.push({
      label: 'Забанить',
      danger: true,
      onClick: async () => {
        const yes = await ConfirmDialog({
          title: `Забанить «${name}»?`,
          message: 'Человека удалят с сервера, и вернуться не выйдет — ни по приглашению, ни через добавление. Снять бан можно в настройках сервера.',
          confirmLabel: 'Забанить',
          danger: true,
        });
        if (yes) void store.banMember(guild.id, id);
      },
    });
  }
  return items;
}
