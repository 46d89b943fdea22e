// Which messages may be edited in place, and whether an edit still holds: for the sign-in that
// started it, and only while the message in the feed is the one the edit began from.
import { голосовоеСообщение, type KindedAttachment } from '../../../shared/attachments';
import { isSystemKind, пересланоСПодписью } from '../../../shared/messages';
import type { Message } from '../../../store';

const FINGERPRINT_FIELDS = ['kind', 'url', 'thumbUrl', 'name', 'description', 'spoiler', 'width', 'height', 'bytes', 'duration', 'кадров'];

/** What must stay the same for an edit to stay valid. */
export function fingerprintOf(message: Message): string {
  const attachments = message.attachments.map((item) => FINGERPRINT_FIELDS.map((field) => item[field] ?? null));
  return JSON.stringify([message.content, Boolean(message.edited), attachments]);
}

/**
 * The one rule of editing in place, for the row's action and the composer's ArrowUp alike: an own,
 * confirmed message that is not a poll, a system line, a forward with a caption or a voice note,
 * outside an archived thread.
 */
export function editableMessage(message: Message, mine: boolean, threadArchived = false): boolean {
  return (
    mine &&
    !message.id.startsWith('pending-') &&
    !message.pending &&
    !message.failed &&
    message.kind !== 'poll' &&
    !message.poll &&
    !isSystemKind(message.kind) &&
    !пересланоСПодписью(message) &&
    !голосовоеСообщение(message.attachments as unknown as KindedAttachment[]) &&
    !threadArchived
  );
}

export const mayEdit = (message: Message, selfId: string | null, threadArchived = false): boolean =>
  selfId !== null && editableMessage(message, message.authorId === selfId, threadArchived);

/** Whether the edit still holds for this copy of the message (same sign-in, same message). */
export function editHolds(fingerprint: string, sameSignIn: boolean, message: Message | undefined, removedChannels: readonly string[]): boolean {
  return sameSignIn && message !== undefined && !removedChannels.includes(message.channelId) && fingerprintOf(message) === fingerprint;
}

/** The newest own message of the feed that may be edited. */
export function newestEditable(feed: { findLast(test: (message: Message) => unknown): Message | undefined }, selfId: string | null): Message | null {
  return feed.findLast((message) => mayEdit(message, selfId)) ?? null;
}
