// What a settings draft changed, which of its changes collide with a newer server value, and how a
// draft is carried over to a newer server record. Fields compare by same-value equality.
export type Fields = Readonly<Record<string, unknown>>;

export type Merger = (base: unknown, draft: unknown, server: unknown) => { value: unknown; both: boolean };

const own = (record: Fields, key: string) => Object.prototype.hasOwnProperty.call(record, key);

export function draftPatch(base: Fields, draft: Fields, server: Fields): { patch: Record<string, unknown>; conflicts: string[] } {
  const patch: Record<string, unknown> = {};
  const conflicts: string[] = [];
  for (const key of Object.keys(draft)) {
    if (Object.is(draft[key], base[key])) continue;
    patch[key] = draft[key];
    if (!Object.is(server[key], base[key]) && !Object.is(server[key], draft[key])) conflicts.push(key);
  }
  return { patch, conflicts };
}

export function rebaseDraft(base: Fields, draft: Fields, server: Fields, mergers: Readonly<Record<string, Merger>> = {}): { draft: Record<string, unknown>; both: string[] } {
  const next: Record<string, unknown> = { ...draft };
  const both: string[] = [];
  for (const key of Object.keys(server)) {
    const merger = own(mergers, key) ? mergers[key] : undefined;
    if (merger) {
      const merged = merger(base[key], draft[key], server[key]);
      next[key] = merged.value;
      if (merged.both) both.push(key);
    } else if (Object.is(draft[key], base[key])) next[key] = server[key];
    else if (!Object.is(server[key], base[key]) && !Object.is(draft[key], server[key])) both.push(key);
  }
  return { draft: next, both };
}
