// Avatar frames and name styles of people as the service last told them (profile loads and
// "user:update" frames), so that every place a person appears shows the same look.
import { tellListeners } from '../../shared/tellListeners';

const PEOPLE = 5000;

const sameLooks = (a: unknown, b: unknown): boolean => a === b || JSON.stringify(a) === JSON.stringify(b);

/** User id -> value; the least recently set entry goes first; subscribers watch the version. */
export class LruCache<V> {
  private readonly записи = new Map<string, V>();
  private номер = 0;
  private readonly listeners = new Set<() => void>();

  constructor(readonly предел = PEOPLE) {}

  has(id: string): boolean {
    return this.записи.has(id);
  }

  get(id: string): V | undefined {
    return this.записи.get(id);
  }

  /** False when the value equals the stored one: then nothing changes. */
  set(id: string, value: V): boolean {
    if (this.записи.has(id) && sameLooks(this.записи.get(id), value)) return false;
    this.записи.delete(id);
    this.записи.set(id, value);
    if (this.записи.size > this.предел) this.записи.delete(this.записи.keys().next().value as string);
    this.notify();
    return true;
  }

  clear(): void {
    if (this.записи.size === 0) return;
    this.записи.clear();
    this.notify();
  }

  версия(): number {
    return this.номер;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  private notify(): void {
    this.номер += 1;
    tellListeners(this.listeners);
  }
}

export const avatarFrames = new LruCache<unknown>();
export const nameStyles = new LruCache<unknown>();

/** The person's known name style, else the caller's own. */
export function nameStyleOf(id: string, fallback: unknown): unknown {
  return nameStyles.has(id) ? nameStyles.get(id) : fallback;
}

/** Present fields of a profile or a "user:update" frame; null is a look taken off. */
export function rememberLook(id: string, fields: { frame?: unknown; nameStyle?: unknown }): void {
  if (fields.frame !== undefined) avatarFrames.set(id, fields.frame);
  if (fields.nameStyle !== undefined) nameStyles.set(id, fields.nameStyle);
}

export function resetLooks(): void {
  avatarFrames.clear();
  nameStyles.clear();
}
