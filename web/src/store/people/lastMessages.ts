// A conversation shows its last message: a newer one that arrives, an edit of it, or what is left
// when it goes.
import { attachmentListPreview } from '../../shared/attachments';
import { followDmLastMessagesWith } from '../chat';
import { peekApp } from '../core/useApp';
import { setPeople } from './setPeople';

/** Whether a conversation of the list is `channelId`; a plain loop, as it runs for every message. */
function isConversation(dms: readonly { id: string }[], channelId: string): boolean {
  for (const dm of dms) if (dm.id === channelId) return true;
  return false;
}

followDmLastMessagesWith({
  // Most messages are a server channel's: they touch no conversation, so they make no update.
  arrived: (channelId, message) =>
    isConversation(peekApp().dms, channelId) &&
    setPeople((state) => {
      const dm = state.dms.find((item) => item.id === channelId);
      if (!dm || (dm.lastMessage && !(Date.parse(dm.lastMessage.createdAt) <= Date.parse(message.createdAt)))) return {};
      const preview = attachmentListPreview(message.attachments);
      const lastMessage = { id: message.id, content: message.content, authorId: message.authorId, authorName: message.authorName, createdAt: message.createdAt, kind: message.kind, ...(preview ?? {}) };
      return { dms: state.dms.map((item) => (item.id === channelId ? { ...item, lastMessage } : item)) };
    }),
  edited: (message) =>
    setPeople((state) => ({
      dms: state.dms.map((dm) => (dm.lastMessage?.id === message.id && !dm.lastMessage.deleted ? { ...dm, lastMessage: { ...dm.lastMessage, content: message.content } } : dm)),
    })),
  gone: (channelId, ids, last) =>
    setPeople((state) => ({
      dms: state.dms.map((dm) => {
        if (dm.id !== channelId || !dm.lastMessage?.id || !ids.has(dm.lastMessage.id)) return dm;
        return last
          ? { ...dm, lastMessage: { id: last.id, content: last.content, authorId: last.authorId, authorName: last.authorName, createdAt: last.createdAt } }
          : { ...dm, lastMessage: { ...dm.lastMessage, deleted: true } };
      }),
    })),
});
