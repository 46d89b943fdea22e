// The counters the rail shows for the staff console and the support chat.
import { setView } from './setView';

/** The staff console's counts, or null when they could not be read. */
export const setAdminAttention = (counts: Record<string, number> | null): void =>
  setView(counts ? { adminAttention: counts, adminAttentionFailed: false } : { adminAttentionFailed: true });

export const setSupportUnread = (count: number): void => setView({ supportUnread: count });
