// Normalises a wire message into the store's record: the full form with the reaction projection.
import { fatMessage } from '../../shared/wire/slim';
import { reactionCount, reactionRevision } from '../../shared/messages';
import type { Message } from '../core/types';

export function receiveMessage(record: Record<string, unknown>, me?: string | null): Message {
  // The full form is a new record, so it is finished in place rather than copied again.
  const out = fatMessage(record) as unknown as Message;
  // Most messages come without reactions: the full form's own empty list serves them.
  if (out.reactions.length > 0) {
    out.reactions = out.reactions.map((reaction) => ({
      emoji: reaction.emoji,
      count: reactionCount(reaction),
      mine: me && reaction.users ? reaction.users.includes(me) : (reaction.mine ?? false),
    }));
  }
  if (!('reactionRevision' in out)) return out;
  const revision = reactionRevision(out.reactionRevision);
  if (revision === undefined) delete out.reactionRevision;
  else out.reactionRevision = revision;
  return out;
}

