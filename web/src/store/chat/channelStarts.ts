// The first message of each channel, once a short page has shown it: nothing older is asked for.
const heads = new Map<string, string>();

export const головаНачалоКанала = (channelId: string, id: string): boolean => heads.get(channelId) === id;

/** The channel's first message, once a short page has shown it; null forgets it. */
export function markChannelStart(channelId: string, id: string | null): void {
  if (id === null) heads.delete(channelId);
  else heads.set(channelId, id);
}

export function resetChannelStarts(): void {
  heads.clear();
}
