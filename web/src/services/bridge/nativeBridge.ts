// The page's door to the desktop shell. The shell injects `window.__QUORIN_INTERNALS__` into its
// own windows; in a browser or the phone host it is absent and every accessor reports "absent".
// The object is looked up anew on every use, so a page that outlives its bridge sees it gone.
import type { NativeCommand, NativeToPageEvent, PageToNativeEvent } from './nativeNames';

export type ShellListener = (payload: unknown) => void;
export type Unlisten = () => void;
/** What the shell hands a listener: the event's name, the listener's id and the payload. */
export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

/** A stream native code pushes messages into for the life of one request; passed as an argument. */
export interface ShellChannel {
  readonly id: number;
  onmessage: ((message: unknown) => void) | null;
}

export interface ShellInternals {
  invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<Unlisten> | Unlisten;
  emit(event: string, payload?: unknown): Promise<void> | void;
  channel?(): ShellChannel;
  window?: { label?: unknown };
}

export interface ShellCommands {
  invoke: typeof invoke;
  openChannel: typeof openChannel;
}

export interface ShellEvents {
  listen: typeof listen;
  emit: typeof emit;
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
  try {
    if (typeof window === 'undefined') return null;
    const candidate = window.__QUORIN_INTERNALS__ as Partial<ShellInternals> | null | undefined;
    if (!candidate || typeof candidate !== 'object') return null;
    if (typeof candidate.invoke !== 'function' || typeof candidate.listen !== 'function' || typeof candidate.emit !== 'function') {
      return null;
    }
    return candidate as ShellInternals;
  } catch {
    return null;
  }
}

export function isDesktopShell(): boolean {
  return shellInternals() !== null;
}

/** The label of the shell window the page runs in, or null outside the shell. */
export function windowLabel(): string | null {
  try {
    const label = shellInternals()?.window?.label;
    return typeof label === 'string' ? label : null;
  } catch {
    return null;
  }
}

export function isMainWindow(): boolean {
  return windowLabel() === 'main';
}

export function shellCommands(): ShellCommands | null {
  return isDesktopShell() ? { invoke, openChannel } : null;
}

export function shellEvents(): ShellEvents | null {
  return isDesktopShell() ? { listen, emit } : null;
}

export function invoke(command: NativeCommand, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown> {
  const internals = shellInternals();
  if (!internals) return Promise.reject(new NotInShellError());
  try {
    return Promise.resolve(internals.invoke(command, args, options));
  } catch (error) {
    return Promise.reject(error);
  }
}

/** A channel whose messages go to `onMessage`, or null when the shell makes none. */
export function openChannel(onMessage: (message: unknown) => void): ShellChannel | null {
  try {
    const channel = shellInternals()?.channel?.();
    if (!channel) return null;
    channel.onmessage = onMessage;
    return channel;
  } catch {
    return null;
  }
}

export function emit(event: PageToNativeEvent, payload?: unknown): Promise<void> {
  const internals = shellInternals();
  if (!internals) return Promise.reject(new NotInShellError());
  try {
    return Promise.resolve(internals.emit(event, payload));
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Emits and forgets: for the notices whose delivery the page does not depend on. */
export function emitQuietly(event: PageToNativeEvent, payload?: unknown): void {
  if (!isDesktopShell()) return;
  emit(event, payload).catch(() => undefined);
}

/** Calls the handler with each event's payload. */
export async function listen(event: NativeToPageEvent, handler: ShellListener): Promise<Unlisten> {
  const internals = shellInternals();
  if (!internals) throw new NotInShellError();
  const unlisten = await internals.listen(event, (record) => handler(record?.payload));
  return typeof unlisten === 'function' ? unlisten : () => undefined;
}

/** A refusal as text: the error's message, else the value itself. */
export function refusalText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
