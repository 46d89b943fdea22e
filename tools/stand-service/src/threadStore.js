// Threads, their members and message reactions, kept beside the stored chat so that a stand reset
// (which replaces the chat) empties them too.
const stores = new WeakMap();

export function threadStoreOf(state) {
  let store = stores.get(state.chat);
  if (!store) {
    store = { threads: new Map(), members: new Map(), reactions: new Map(), counter: 0 };
    stores.set(state.chat, store);
  }
  return store;
}

export const joinedThread = (store, thread, userId) => store.members.get(thread.id)?.has(userId) === true;
