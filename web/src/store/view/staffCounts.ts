// The counters the rail shows for the staff console and the support chat.
import { setView } from './setView';

/** The staff console's counts, or why they could not be read (the last counts stay). */
export const setAdminAttention = (counts: Record<string, number> | string): void =>
  setView(typeof counts === 'string' ? { adminAttentionFailed: counts } : { adminAttention: counts, adminAttentionFailed: null });

export const setSupportUnread = (count: number): void => setView({ supportUnread: count });
