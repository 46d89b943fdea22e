// What the stand keeps of channel feeds beyond their messages: the pin lists, kept beside the stored
// chat so a stand reset (which replaces it) empties them, and messages dressed with their reactions.
import { threadStoreOf } from './threadStore.js';
import { liveInvite } from './inviteCards.js';
import { pollFor } from './polls.js';

const stores = new WeakMap();

export function feedStoreOf(state) {
  let store = stores.get(state.chat);
  if (!store) {
    store = { pins: new Map() };
    stores.set(state.chat, store);
  }
  return store;
}

/** A stored message as the reader sees it: with its reactions, own ones marked, and own poll choice. */
export function dressed(state, userId, stored) {
  let message = stored.invite ? { ...stored, invite: liveInvite(state, stored.invite) } : stored;
  if (message.poll) message = { ...message, poll: pollFor(state, userId, message) };
  const entry = threadStoreOf(state).reactions.get(message.id);
  if (!entry) return message;
  const reactions = [...entry.byEmoji].filter(([, people]) => people.size > 0).map(([emoji, people]) => ({ emoji, count: people.size, ...(people.has(userId) ? { mine: true } : {}) }));
  return { ...message, reactionRevision: String(entry.rev), ...(reactions.length > 0 ? { reactions } : {}) };
}

export const dressedAll = (state, userId, list) => list.map((message) => dressed(state, userId, message));
