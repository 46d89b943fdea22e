// What a row's menu, toolbar and sheet do: the store actions behind each item, with the
// confirmations and the clipboard notices.
import { ConfirmDialog } from '../../../kit/confirm';
import { writeClipboard } from '../../menus';
import { путьСообщения } from '../../../shared/messages';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { editableMessage } from '../composer';
import { replyTo, startEditing } from '../composerTargets';
import type { FeedActions } from '../feed/feedContext';
import { emojiName, type MsgHandlers } from './msgActions';
import type { RowRights } from './rights';
import { shiftHeld } from './shiftKey';
import { DeletePreview } from './DeletePreview';
import { createElement } from 'react';

export interface RowPlace {
  feed: FeedActions;
  rights: RowRights;
  guildId: string | null;
  mine: boolean;
  pinned: boolean;
  /** The label of the thread entry, when the message offers one. */
  threadLabel: string | null;
  openPicker: () => void;
}

const countOf = (reaction: Message['reactions'][number]) => reaction.count ?? reaction.users?.length ?? 0;

export function messageLink(guildId: string | null, message: Message): string {
  return new URL(путьСообщения(guildId, message.channelId, message.id), location.origin).href;
}

export async function copyMessageLink(guildId: string | null, message: Message, where: string): Promise<void> {
  const link = messageLink(guildId, message);
  try {
    await navigator.clipboard.writeText(link);
    store.showToast({ id: `msg-link-${message.id}`, authorName: 'Ссылка скопирована', preview: 'Кидайте кому угодно — она откроет это сообщение тем, кто видит канал', where });
  } catch {
    store.showToast({ id: `msg-link-fail-${message.id}`, authorName: 'Буфер обмена закрыт', preview: link });
  }
}

/** Deletes the message: at once with Shift held, otherwise after the confirmation. */
export async function deleteWithConfirmation(message: Message, authorName: string): Promise<void> {
  if (shiftHeld()) {
    store.deleteMessage(message.id);
    return;
  }
  const yes = await ConfirmDialog({
    title: 'Удалить сообщение',
    message: 'Вы действительно хотите удалить это сообщение?',
    содержимое: createElement(DeletePreview, { message, authorName }),
    confirmLabel: 'Удалить',
    danger: true,
  });
  if (yes) store.deleteMessage(message.id);
}

export function replyTargetOf(message: Message, authorName: string) {
  return { id: message.id, authorId: message.authorId, authorName, authorAvatar: message.authorAvatar ?? null, content: message.content, ...(message.sticker ? { sticker: 'name' in message.sticker ? message.sticker.name : '' } : {}), ...(message.gif ? { gif: true } : {}) };
}

/** Asks the chat view of the channel to open one of its windows about the message. */
function openSatellite(panel: string, channelId: string, messageId: string): void {
  window.dispatchEvent(new CustomEvent('quoval:open', { detail: { panel, channelId, messageId } }));
}

export function rowHandlers(message: Message, authorName: string, place: RowPlace): MsgHandlers {
  const { feed, guildId } = place;
  return {
    react: place.openPicker,
    showReactions: () => feed.openReactions(message.id),
    edit: editableMessage(message, place.mine) ? () => startEditing(feed.channelId, message.id) : null,
    reply: () => {
      replyTo(feed.channelId, replyTargetOf(message, authorName));
      feed.focusComposer();
    },
    forward: () => openSatellite('пересылка', feed.channelId, message.id),
    thread: place.threadLabel
      ? {
          label: place.threadLabel,
          open: () => (message.thread ? void store.openThread(message.thread.id, feed.channelId) : store.openThreadCreate(feed.channelId, message.id)),
        }
      : null,
    copyText: () => void writeClipboard(message.content, 'Текст сообщения'),
    copyLink: () => void copyMessageLink(guildId, message, feed.channelName),
    pin: () => void store.pinMessage(message.id, feed.channelId, !place.pinned),
    closePoll: async () => {
      const yes = await ConfirmDialog({ title: 'Завершить опрос?', message: 'Голоса перестанут приниматься, и все увидят итог. Вернуть опрос в работу будет нельзя.', confirmLabel: 'Завершить' });
      if (yes) store.closePoll(message.id);
    },
    report: () => openSatellite('жалоба', feed.channelId, message.id),
    select: () => feed.startSelection(message.id),
    clearEmojiReactions: async (emoji, count) => {
      if (count > 1) {
        const yes = await ConfirmDialog({ title: 'Удалить реакции', message: `Убрать ${emojiName(emoji)} у ${count} человек?`, confirmLabel: 'Убрать', danger: true });
        if (!yes) return;
      }
      void store.clearEmojiReactions(message.id, emoji);
    },
    clearReactions: async () => {
      const total = message.reactions.reduce((sum, reaction) => sum + countOf(reaction), 0);
      const yes = await ConfirmDialog({ title: 'Удалить все реакции', message: `Убрать все ${total} реакций с сообщения?`, confirmLabel: 'Убрать', danger: true });
      if (yes) void store.clearReactions(message.id);
    },
    del: () => void deleteWithConfirmation(message, authorName),
  };
}
