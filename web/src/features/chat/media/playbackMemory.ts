// Where each recently played attachment was left, so closing and reopening resumes it.
const KEPT = 64;
const positions = new Map<string, { at: number; playing: boolean }>();

export function rememberPosition(key: string, at: number, playing: boolean): void {
  positions.delete(key);
  positions.set(key, { at, playing });
  if (positions.size > KEPT) positions.delete(positions.keys().next().value as string);
}

export const recalledPosition = (key: string) => positions.get(key) ?? null;
export const forgetPosition = (key: string) => void positions.delete(key);
