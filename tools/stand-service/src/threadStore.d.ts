// What the browser tests use of the stand's thread store: they lay threads in it directly.
export interface StandThreadStore {
  threads: Map<string, Record<string, unknown> & { id: string; parentId: string }>;
  members: Map<string, Map<string, { threadId: string; userId: string; joinedAt: string; addedBy: string | null }>>;
}
export function threadStoreOf(state: unknown): StandThreadStore;
