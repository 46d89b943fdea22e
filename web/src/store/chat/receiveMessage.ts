// Normalises a wire message into the store's record: the full form with the reaction projection.
import { fatMessage } from '../../shared/wire/slim';
import { reactionCount, reactionRevision } from '../../shared/messages';
import type { Message } from '../core/types';

export function receiveMessage(record: Record<string, unknown>, me?: string | null): Message {
  // The full form is a new record, so it is finished in place rather than copied again.
  const out = fatMessage(record) as unknown as Message;
  out.reactions = (out.reactions ?? []).map((reaction) => ({
    emoji: reaction.emoji,
    count: reactionCount(reaction),
    mine: me && reaction.users ? reaction.users.includes(me) : (reaction.mine ?? false),
  }));
  const revision = reactionRevision(out.reactionRevision);
  if (revision === undefined) delete out.reactionRevision;
  else out.reactionRevision = revision;
  return out;
}

/** The minimal shape a message frame must carry before the store looks at it. */
export function looksLikeMessage(value: unknown): value is Record<string, unknown> & { id: string; channelId: string } {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.id === 'string' &&
    typeof record.channelId === 'string' &&
    typeof record.authorId === 'string' &&
    typeof record.content === 'string' &&
    typeof record.createdAt === 'string'
  );
}
