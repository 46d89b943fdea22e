// The message menu: which actions a message offers, in their order, with separators and dangers.
import { isSystemKind } from '../../../shared/messages';
import type { Message } from '../../../store';
import type { MenuItem } from '../../menus';

export interface MsgHandlers {
  react: () => void;
  showReactions: () => void;
  edit: (() => void) | null;
  reply: () => void;
  forward: () => void;
  /** The thread entry's label and action, when the message offers one. */
  thread: { label: string; open: () => void } | null;
  copyText: () => void;
  copyLink: () => void;
  pin: () => void;
  closePoll: () => void;
  report: () => void;
  select: () => void;
  clearEmojiReactions: (emoji: string, count: number) => void;
  clearReactions: () => void;
  /** Deletes, asking first unless Shift is held. */
  del: () => void;
  /** The view's thread is archived: no new reactions. */
  archived?: boolean;
}

/** The toolbar shows the first three; the menu and the sheet all four. */
export const QUICK_REACTIONS = ['🙏', '👍', '👌', '😂'];

const confirmedMessage = (message: Message) => !message.id.startsWith('pending-');

/** Whether the message may join a bulk selection. */
export function можноОтметить(message: Message, mine: boolean, canManage: boolean): boolean {
  return (mine || canManage) && !isSystemKind(message.kind) && confirmedMessage(message);
}

const emojiName = (emoji: string): string => {
  const custom = /^<a?:([^:]+):[^>]+>$/.exec(emoji) ?? /^:([^:]+):$/.exec(emoji);
  return custom ? custom[1] : emoji;
};

const countOf = (reaction: Message['reactions'][number]) => reaction.count ?? reaction.users?.length ?? 0;

function openPoll(message: Message): boolean {
  const closesAt = message.poll?.closesAt;
  return !!message.poll && (!closesAt || Date.parse(closesAt) > Date.now());
}

/**
 * `canManage`: may manage messages here (guilds only); `canPin` defaults to it. `guild`: the message
 * is in a guild (poll closing and reaction removal are guild rights).
 */
export function buildMsgActions(message: Message, mine: boolean, canManage: boolean, handlers: MsgHandlers, pinned: boolean, canPin = canManage, guild = true): MenuItem[] {
  const system = isSystemKind(message.kind);
  const reacted = message.reactions.filter((reaction) => countOf(reaction) > 0);
  const items: MenuItem[] = [];
  if (!handlers.archived) items.push({ label: 'Добавить реакцию', onClick: handlers.react });
  if (reacted.length > 0) items.push({ label: 'Показать реакции', onClick: handlers.showReactions, предзагрузка: ['реакции'] });
  if (handlers.edit) items.push({ label: 'Редактировать', sep: true, onClick: handlers.edit });
  items.push({ label: 'Ответить', onClick: handlers.reply });
  if (!message.poll) items.push({ label: 'Переслать', onClick: handlers.forward });
  if (handlers.thread) items.push({ label: handlers.thread.label, onClick: handlers.thread.open });
  if (message.content !== '') items.push({ label: 'Скопировать текст', sep: true, onClick: handlers.copyText });
  if (!system) items.push({ label: 'Скопировать ссылку на сообщение', sep: message.content === '', onClick: handlers.copyLink });
  if (canPin && !system) items.push({ label: pinned ? 'Открепить' : 'Закрепить', sep: true, onClick: handlers.pin });
  if (openPoll(message) && (mine || (guild && canManage))) items.push({ label: 'Завершить опрос', sep: true, onClick: handlers.closePoll });
  if (!mine && !system) items.push({ label: 'Пожаловаться', danger: true, sep: true, onClick: handlers.report, предзагрузка: ['жалоба-сообщение'] });
  if (можноОтметить(message, mine, canManage)) items.push({ label: 'Выбрать', sep: true, onClick: handlers.select });
  if (guild && canManage && reacted.length > 0) {
    items.push({
      label: 'Удалить реакции',
      danger: true,
      sep: true,
      submenu: reacted.map((reaction) => ({ label: `${emojiName(reaction.emoji)} ${countOf(reaction)}`, onClick: () => handlers.clearEmojiReactions(reaction.emoji, countOf(reaction)) })),
    });
    items.push({ label: 'Удалить все реакции', danger: true, onClick: handlers.clearReactions });
  }
  if (mine || canManage) items.push({ label: 'Удалить', danger: true, sep: !mine, onClick: handlers.del });
  return items;
}

export { emojiName };
