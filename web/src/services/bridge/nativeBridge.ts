// The page's door to the desktop shell. The shell injects `window.__QUORIN_INTERNALS__` into its
// own windows; in a browser it is absent and every call reports "not in the shell".
export type ShellListener = (payload: unknown) => void;
export type Unlisten = () => void;
/** What the shell hands a listener: the event's name, the listener's id and the payload. */
export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

export interface ShellInternals {
  invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<Unlisten> | Unlisten;
  emit(event: string, payload?: unknown): Promise<void> | void;
}

declare global {
  interface Window {
    __QUORIN_INTERNALS__?: unknown;
  }
}

export class NotInShellError extends Error {
  constructor() {
    super('not in the shell');
    this.name = 'NotInShellError';
  }
}

/** The shell's script bridge object, or null outside the shell (or when it is malformed). */
export function shellInternals(): ShellInternals | null {
  if (typeof window === 'undefined') return null;
  const candidate = window.__QUORIN_INTERNALS__ as Partial<ShellInternals> | null | undefined;
  if (!candidate || typeof candidate !== 'object') return null;
  if (typeof candidate.invoke !== 'function' || typeof candidate.listen !== 'function' || typeof candidate.emit !== 'function') {
    return null;
  }
  return candidate as ShellInternals;
}

export function inShell(): boolean {
  return shellInternals() !== null;
}

export function invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown> {
  const internals = shellInternals();
  if (!internals) return Promise.reject(new NotInShellError());
  try {
    return Promise.resolve(internals.invoke(command, args, options));
  } catch (error) {
    return Promise.reject(error);
  }
}

export function emit(event: string, payload?: unknown): Promise<void> {
  const internals = shellInternals();
  if (!internals) return Promise.reject(new NotInShellError());
  try {
    return Promise.resolve(internals.emit(event, payload));
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Emits and forgets: for the notices whose delivery the page does not depend on. */
export function emitQuietly(event: string, payload?: unknown): void {
  if (!inShell()) return;
  emit(event, payload).catch(() => undefined);
}

/** Calls the handler with each event's payload. */
export async function listen(event: string, handler: ShellListener): Promise<Unlisten> {
  const internals = shellInternals();
  if (!internals) throw new NotInShellError();
  const unlisten = await internals.listen(event, (record) => handler(record?.payload));
  return typeof unlisten === 'function' ? unlisten : () => undefined;
}
