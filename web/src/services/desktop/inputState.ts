// What the global input client shares between its start, its captures and its clears: the call
// side it steers, the one running capture, and the controller listening the shell is asked for.
import { antiCheatMode, storedBinding } from './bindingStore';
import { emit, isDesktopShell } from '../bridge/nativeBridge';

/** The call side's part: switches the shell's keys drive, notices, and what decides HID listening. */
export interface GlobalInputHost {
  holdPushToTalk(held: boolean): void;
  /** Lets go of push-to-talk at once, without the release delay. */
  releasePushToTalk(): void;
  toggleMute(): void;
  toggleDeafen(): void;
  notice(id: string, author: string, text: string, place: string): void;
  /** A call is active or starting. */
  callActive(): boolean;
  pushToTalkMode(): boolean;
  sharingScreen(): boolean;
  stopScreenShare(): void;
  /** Calls back on every change of the call, the input mode or the sharing flag. */
  subscribe(listener: () => void): () => void;
}

const quiet: GlobalInputHost = {
  holdPushToTalk: () => undefined,
  releasePushToTalk: () => undefined,
  toggleMute: () => undefined,
  toggleDeafen: () => undefined,
  notice: () => undefined,
  callActive: () => false,
  pushToTalkMode: () => false,
  sharingScreen: () => false,
  stopScreenShare: () => undefined,
  subscribe: () => () => undefined,
};

let current: GlobalInputHost = quiet;

export const inputHost = (): GlobalInputHost => current;
export function provideInputHost(host: GlobalInputHost): void {
  current = host;
}

export interface CaptureSession {
  target: 'ptt' | 'mute' | 'deafen';
  native: boolean;
  current(): boolean;
  cancel(reason: string): void;
}

let session: CaptureSession | null = null;

export const captureSession = (): CaptureSession | null => session;

/** Makes `next` the one capture; the one before is cancelled. */
export function beginCapture(next: CaptureSession): void {
  const before = session;
  session = next;
  before?.cancel('cancelled');
  wantHidAgain();
}

export function endCapture(ended: CaptureSession): void {
  if (session !== ended) return;
  session = null;
  wantHidAgain();
}

let ready: boolean | null = null;

/** Whether the shell's global input capture runs: null until it has said. */
export const globalInputReady = (): boolean | null => ready;
export function noteGlobalInputReady(value: boolean | null): void {
  ready = value;
}

let lastWant: string | null = null;
let wantQueued = false;

export function forgetHidWant(): void {
  lastWant = null;
}

export function rememberHidWant(capture: boolean, call: boolean): void {
  lastWant = `${capture}:${call}`;
}

function hidWanted(host: GlobalInputHost): boolean {
  const ptt = storedBinding('ptt');
  const bindings = [host.pushToTalkMode() ? ptt : '', storedBinding('mute'), storedBinding('deafen')];
  return bindings.some((binding) => binding.startsWith('H:'));
}

/** Recomputes in a microtask whether the shell should listen to controllers, telling it on a change. */
export function wantHidAgain(): void {
  if (wantQueued) return;
  wantQueued = true;
  queueMicrotask(() => {
    wantQueued = false;
    if (antiCheatMode() || !isDesktopShell()) return;
    const host = inputHost();
    const capture = session?.native === true;
    const call = host.callActive() && hidWanted(host);
    const key = `${capture}:${call}`;
    if (key === lastWant) return;
    lastWant = key;
    emit('hid-input-want', { capture, call }).catch(() => {
      if (lastWant === key) lastWant = null;
    });
  });
}
