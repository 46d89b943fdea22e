// The person menu: profile, message, calls, nickname, friendship, invitations, ignore and block, for a person
// wherever a list shows them (members, home, friends).
import { ConfirmDialog, promptDialog } from '../../kit/confirm';
import type { MenuItem } from '../menus';
import { hasPerm } from '../../shared/permissionBits';
import { isBotUserId } from '../../shared/wire/people';
import * as store from '../../store';
import { callItems } from './callItems';
import { friendRequestText } from './friendRequestText';
import type { Person } from './person';
import { guarded, personActionRunning, type Opening } from './personGuard';
import { ownPermissions } from '../../shared/rank';

export interface PersonMenuOptions {
  guildId?: string | null;
  withoutProfile?: boolean;
  withoutMessage?: boolean;
  withoutBlock?: boolean;
}

/** The group member limit when a group does not carry its own capacity. */
export const GROUP_LIMIT = 10;
const NICKNAME_MAX = 32;
const has = (list: readonly Record<string, unknown>[], id: string) => list.some((entry) => entry.steamId64 === id);

export function inviteItems(person: Person, state: store.AppState, me: string, opening: Opening, shared: readonly string[] | undefined): MenuItem[] {
  const items: MenuItem[] = [];
  if (state.guilds.length > 0) {
    const open = state.guild;
    const servers: MenuItem[] =
      shared === undefined
        ? [{ label: 'Проверяем общие серверы…', disabled: true }]
        : state.guilds
            .filter((guild) => !shared.includes(guild.id))
            .map((guild) => {
              // Only the open server's permissions are known; elsewhere an invitation link goes out.
              const direct = open?.id === guild.id && hasPerm(ownPermissions(open, me), 'MANAGE_GUILD');
              return {
                label: guild.name,
                disabled: personActionRunning(),
                onClick: () =>
                  void guarded(opening, person.steamId64, 'Приглашение', async (sent) => {
                    sent();
                    if (!direct) return store.inviteByLink(guild.id, person.steamId64);
                    const result = await store.addMemberToGuild(guild.id, person.steamId64);
                    const toast = (title: string, text: string) => store.showToast({ вид: 'служебное', id: `guild-add-${person.steamId64}`, authorName: title, preview: text });
                    if (result === 'добавлен') toast('Теперь на сервере', `${person.name} теперь на сервере «${guild.name}».`);
                    else if (result === 'уже') toast('Уже участник', `${person.name} уже состоит на «${guild.name}».`);
                    else if (result === 'нет-ответа') toast('Добавление не подтверждено', 'Состояние не подтверждено. Проверьте участников сервера перед повтором.');
                  }),
              };
            });
    items.push({ label: 'Пригласить на сервер', submenu: servers.length > 0 ? servers : [{ label: 'Уже на всех ваших серверах', disabled: true }] });
  }
  const groups = state.dms.filter((dm) => dm.type === 'group' && !dm.members.some((member) => member.steamId64 === person.steamId64) && dm.members.length < (dm.capacity ?? GROUP_LIMIT));
  items.push({
    label: 'Пригласить в группу',
    submenu: [
      { label: 'Новая группа…', onClick: () => store.openNewDm([person.steamId64]) },
      ...groups.map((dm) => ({
        label: dm.name ?? dm.members.map((member) => member.nickname ?? member.name).join(', '),
        disabled: personActionRunning(),
        onClick: () => void guarded(opening, person.steamId64, 'Группа', (sent) => (sent(), store.addToGroup(dm.id, person.steamId64))),
      })),
    ],
  });
  return items;
}

export function ignoreItem(person: Person, state: store.AppState, opening: Opening): MenuItem {
  const ignored = has(state.ignored, person.steamId64);
  return {
    label: ignored ? 'Перестать игнорировать' : 'Игнорировать',
    disabled: personActionRunning(),
    onClick: () =>
      void guarded(opening, person.steamId64, 'Игнорирование', async (sent) => {
        if (ignored) return sent(), store.unignoreUser(person.steamId64);
        const yes = await ConfirmDialog({
          title: `Игнорировать «${person.name}»?`,
          message:
            'Сообщения этого человека свернутся, а уведомления, звонки и заявки в друзья перестанут вас беспокоить. Человек об этом не узнает: дружба останется, писать и звонить можно будет как раньше. Снять можно здесь же или в настройках.',
          confirmLabel: 'Игнорировать',
        });
        if (yes && opening.current()) return sent(), store.ignoreUser(person.steamId64);
      }),
  };
}

export function blockItem(person: Person, state: store.AppState, opening: Opening): MenuItem {
  const blocked = has(state.blocked, person.steamId64);
  return {
    label: blocked ? 'Разблокировать' : 'Заблокировать',
    danger: !blocked,
    disabled: personActionRunning(),
    onClick: () =>
      void guarded(opening, person.steamId64, 'Блокировка', async (sent) => {
        if (blocked) return sent(), store.unblockUser(person.steamId64);
        const yes = await ConfirmDialog({
          title: `Заблокировать «${person.name}»?`,
          message:
            'Дружба закончится, писать друг другу в личку и звонить станет нельзя, а сообщения этого человека на общих серверах свернутся. Уведомления не будет, снять блокировку можно в любой момент.',
          confirmLabel: 'Заблокировать',
          danger: true,
        });
        if (yes && opening.current()) return sent(), store.blockUser(person.steamId64);
      }),
  };
}

function friendshipItem(person: Person, state: store.AppState, opening: Opening): MenuItem | null {
  const id = person.steamId64;
  if (has(state.friends, id)) {
    return {
      label: 'Удалить из друзей',
      danger: true,
      disabled: personActionRunning(),
      onClick: () =>
        void guarded(opening, id, 'Дружба', async (sent) => {
          const yes = await ConfirmDialog({ title: `Удалить «${person.name}» из друзей?`, confirmLabel: 'Удалить', danger: true });
          if (yes && opening.current()) return sent(), store.removeFriend(id);
        }),
    };
  }
  if (has(state.outgoing, id)) {
    return { label: 'Отменить заявку', disabled: personActionRunning(), onClick: () => void guarded(opening, id, 'Дружба', (sent) => (sent(), store.removeFriend(id))) };
  }
  if (has(state.blocked, id)) return null;
  return {
    label: 'Добавить в друзья',
    disabled: personActionRunning(),
    onClick: () =>
      void guarded(opening, id, 'Дружба', async (sent) => {
        sent();
        const result = await store.addFriend(id);
        store.showToast({ id: `friendadd-${id}-${Date.now()}`, authorName: result === null ? 'Заявка отправлена' : 'Не удалось', preview: friendRequestText(result), тон: result === null ? 'успех' : 'отказ' });
      }),
  };
}

function nicknameItem(person: Person, state: store.AppState, opening: Opening): MenuItem {
  const id = person.steamId64;
  const known = state.friendNicknames[id];
  return {
    label: known ? 'Изменить прозвище' : 'Добавить прозвище',
    disabled: personActionRunning(),
    onClick: () =>
      void guarded(opening, id, 'Прозвище', async (sent) => {
        const value = await promptDialog({
          title: `Как называть «${person.name}»?`,
          message: 'Прозвище видите только вы. Там, где на сервере задан свой ник, покажется ник.',
          confirmLabel: 'Сохранить',
          input: { value: known ?? '', placeholder: person.name, maxLength: NICKNAME_MAX, hint: 'Пустое поле — убрать прозвище.', allowEmpty: true },
        });
        if (value === null || !opening.current() || store.useApp.getState().friendNicknames[id] !== known) return;
        sent();
        return store.setFriendNickname(id, value.trim() || null);
      }),
  };
}

export function personItems(person: Person, options: PersonMenuOptions, state: store.AppState, me: string, opening: Opening, shared: readonly string[] | undefined): MenuItem[] {
  const id = person.steamId64;
  const items: MenuItem[] = [];
  if (!options.withoutProfile) {
    items.push({ label: 'Открыть профиль', onClick: () => store.openProfile({ ...person, guildId: options.guildId ?? null }) });
  }
  if (id === me || isBotUserId(id)) return items;
  const blocked = has(state.blocked, id);
  const friendsOnly = store.useSharedGuilds.getState().флаги[id] === false;
  const hint = blocked ? 'Вы заблокировали этого человека' : friendsOnly ? 'Принимает сообщения и звонки только от друзей' : undefined;
  const messageHint = hint ?? (store.mayWriteTo(id) ? undefined : 'Личные сообщения недоступны');
  if (!options.withoutMessage) items.push({ label: 'Написать', disabled: messageHint !== undefined, hint: messageHint, onClick: () => void store.openDm(id) });
  items.push(...callItems(person, state, opening, hint));
  items.push(nicknameItem(person, state, opening));
  const friendship = friendshipItem(person, state, opening);
  if (friendship) items.push(friendship);
  if (!blocked) items.push(...inviteItems(person, state, me, opening, shared), ignoreItem(person, state, opening));
  if (!options.withoutBlock) items.push(blockItem(person, state, opening));
  return items;
}
