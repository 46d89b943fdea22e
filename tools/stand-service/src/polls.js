// Polls as the stand keeps them: who chose what, beside the stored chat so a stand reset empties it.
// The stored message holds the counts everybody sees; each reader's own choice is laid over it.
const POLL_OPTIONS_MAX = 10;
const POLL_MINUTES_MAX = 43_200;

const stores = new WeakMap();

function choicesOf(state, messageId) {
  let store = stores.get(state.chat);
  if (!store) stores.set(state.chat, (store = new Map()));
  if (!store.has(messageId)) store.set(messageId, new Map());
  return store.get(messageId);
}

/** The refusal of a poll that cannot be published, else null. */
export function pollRefusal(draft) {
  if (draft.options.length > POLL_OPTIONS_MAX) return { reason: 'poll-too-many', max: POLL_OPTIONS_MAX };
  return null;
}

/** The poll record of a freshly sent poll. */
export function newPoll(draft, now = Date.now()) {
  const minutes = Math.min(POLL_MINUTES_MAX, draft.minutes);
  return {
    question: draft.question.trim(),
    options: draft.options.map((text) => ({ text: text.trim(), votes: 0 })),
    multi: draft.multi,
    closesAt: minutes > 0 ? new Date(now + minutes * 60_000).toISOString() : null,
    total: 0,
  };
}

export const pollClosed = (poll, now = Date.now()) => poll.closesAt !== null && Date.parse(poll.closesAt) <= now;

/**
 * Records one person's choice (an empty list withdraws it) and recounts the poll. Returns the sorted
 * choice that now stands, or null when the vote does not count: a closed poll, an index outside the
 * options, several answers on a single-answer poll.
 */
export function castVote(state, message, userId, indices) {
  const poll = message.poll;
  const chosen = [...new Set(indices)].sort((a, b) => a - b);
  if (pollClosed(poll) || chosen.some((index) => index >= poll.options.length) || (!poll.multi && chosen.length > 1)) return null;
  const choices = choicesOf(state, message.id);
  if (chosen.length === 0) choices.delete(userId);
  else choices.set(userId, chosen);
  const counts = poll.options.map(() => 0);
  for (const list of choices.values()) for (const index of list) counts[index] += 1;
  message.poll = { ...poll, options: poll.options.map((option, index) => ({ ...option, votes: counts[index] })), total: choices.size };
  return chosen;
}

export function closePoll(message, now = Date.now()) {
  message.poll = { ...message.poll, closesAt: new Date(now).toISOString() };
}

/** The poll as one reader sees it: with `mine`. */
export const pollFor = (state, userId, message) => ({ ...message.poll, mine: stores.get(state.chat)?.get(message.id)?.get(userId) ?? [] });
