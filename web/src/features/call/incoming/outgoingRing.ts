// When the outgoing ringtone plays: the user sits alone in a direct or group call that is ringing
// someone for the first time.
type Rings = Record<string, { повтор?: boolean }>;

export interface OutgoingRingFacts {
  connected: boolean;
  kind: string | null;
  channelId: string | null;
  userId: string | null;
  people: readonly { id: string }[];
  rings: Rings | undefined;
}

export function outgoingRingWanted({ connected, kind, channelId, userId, people, rings }: OutgoingRingFacts): boolean {
  if (!connected || kind !== 'dm' || !channelId || !userId) return false;
  if (people.some((person) => person.id !== userId)) return false;
  return Object.values(rings ?? {}).some((ring) => !ring.повтор);
}
