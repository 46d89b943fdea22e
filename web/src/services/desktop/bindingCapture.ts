// Capturing a new binding: the shell's own capture of keys, mouse buttons and controllers, with
// the page's key events beside it, one capture at a time and each within 8 seconds.
import { emit, emitQuietly, listen, shellEvents } from '../bridge/nativeBridge';
import { acceleratorOf, bindingLabel } from './bindingText';
import { antiCheatMode, changeBinding, storedBinding, type BindingKind } from './bindingStore';
import { beginCapture, captureSession, endCapture, globalInputReady, inputHost, wantHidAgain, type CaptureSession } from './inputState';

/** The rejection when the page has no shell to capture with; the settings show their own words for it. */
export const SHELL_UNAVAILABLE = 'shell-unavailable';

const CAPTURE_LIMIT_MS = 8000;
const PAGE_KEY_WAIT_MS = 500;
const LONGEST_BINDING = 512;

export type HotkeyKind = 'mute' | 'deafen';

const HOTKEY_EVENTS = {
  mute: { start: 'hotkey-capture-mute', captured: 'hotkey-captured-mute', set: 'hotkey-set-mute' },
  deafen: { start: 'hotkey-capture-deafen', captured: 'hotkey-captured-deafen', set: 'hotkey-set-deafen' },
} as const;

type Source = 'page' | 'native';

interface Controls {
  finish(binding: string, source: Source): void;
  cancel(reason: string): void;
  live(): boolean;
  onEnd(cleanup: () => void): void;
}

function runCapture(target: BindingKind, native: boolean, setup: (controls: Controls) => void, keep: (binding: string, source: Source) => void): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    let ended = false;
    const cleanups: (() => void)[] = [];
    const end = () => {
      ended = true;
      for (const cleanup of cleanups.splice(0)) cleanup();
      if (captureSession() !== session) return;
      endCapture(session);
      emitQuietly('hotkey-capture-cancel');
    };
    const session: CaptureSession = {
      target,
      native,
      current: () => !ended && captureSession() === session,
      cancel(reason) {
        if (ended) return;
        end();
        reject(new Error(reason));
      },
    };
    const controls: Controls = {
      finish(binding, source) {
        if (ended) return;
        changeBinding(target, binding);
        resolve(binding);
        keep(binding, source);
        end();
      },
      cancel: session.cancel,
      live: session.current,
      onEnd: (cleanup) => (ended ? cleanup() : void cleanups.push(cleanup)),
    };
    beginCapture(session);
    const timer = setTimeout(() => session.cancel('timeout'), CAPTURE_LIMIT_MS);
    cleanups.push(() => clearTimeout(timer));
    setup(controls);
  });
}

/** The page's own key events during a capture: a named key (with its modifiers) becomes "A:…". */
function listenPageKeys(controls: Controls, onBinding: (binding: string, event: KeyboardEvent) => void): void {
  const onKey = (event: KeyboardEvent) => {
    if (!controls.live()) return controls.cancel('cancelled');
    const binding = acceleratorOf(event);
    if (binding === null) return;
    event.preventDefault();
    event.stopPropagation();
    onBinding(binding, event);
  };
  window.addEventListener('keydown', onKey, true);
  controls.onEnd(() => window.removeEventListener('keydown', onKey, true));
}

const capturedText = (payload: unknown, forms: readonly string[]): payload is string =>
  typeof payload === 'string' && payload.length <= LONGEST_BINDING && forms.some((form) => payload.startsWith(form));

export function captureHotkey(kind: HotkeyKind): Promise<string> {
  if (!shellEvents()) return Promise.reject(new Error(SHELL_UNAVAILABLE));
  const events = HOTKEY_EVENTS[kind];
  return runCapture(
    kind,
    true,
    (controls) => {
      listenPageKeys(controls, (binding) => controls.finish(binding, 'page'));
      listen(events.captured, (payload) => {
        if (capturedText(payload, ['B:', 'H:'])) controls.finish(payload, 'native');
      })
        .then((off) => {
          controls.onEnd(off);
          if (controls.live()) return emit(events.start);
        })
        .catch(() => controls.cancel(SHELL_UNAVAILABLE));
    },
    (binding) => {
      emitQuietly(events.set, binding);
      wantHidAgain();
    },
  );
}

/** Only the page's keys, as system shortcuts: in anti-cheat mode or when the shell's capture is down. */
function capturePushToTalkKeys(): Promise<string> {
  return runCapture(
    'ptt',
    false,
    (controls) => listenPageKeys(controls, (binding) => controls.finish(binding, 'page')),
    (binding) => emitQuietly('ptt-set-accel', binding),
  );
}

export function capturePushToTalk(): Promise<string> {
  if (!shellEvents()) return Promise.reject(new Error(SHELL_UNAVAILABLE));
  if (antiCheatMode() || globalInputReady() === false) return capturePushToTalkKeys();
  return runCapture(
    'ptt',
    true,
    (controls) => {
      let pageTimer: ReturnType<typeof setTimeout> | null = null;
      // The shell's capture sees the same key; the page's reading is kept only if it stays silent.
      listenPageKeys(controls, (binding) => {
        if (pageTimer !== null) return;
        pageTimer = setTimeout(() => controls.finish(binding, 'page'), PAGE_KEY_WAIT_MS);
        controls.onEnd(() => clearTimeout(pageTimer ?? undefined));
      });
      Promise.all([
        listen('ptt-captured', (payload) => {
          if (capturedText(payload, ['B:', 'H:', 'K:'])) controls.finish(payload, 'native');
        }),
        listen('hotkey-capture-aborted', () => controls.cancel('unfocused')),
      ])
        .then((offs) => {
          offs.forEach((off) => controls.onEnd(off));
          if (controls.live()) return emit('ptt-capture-start');
        })
        .catch(() => controls.cancel(SHELL_UNAVAILABLE));
    },
    (binding, source) => {
      if (source === 'native') {
        // The shell has installed what it captured; an older system shortcut must not fire beside it.
        emitQuietly('ptt-set-accel', '');
      } else {
        emitQuietly('ptt-set-accel', binding);
        inputHost().notice(
          'ptt-accel-fallback',
          'Рация',
          `${bindingLabel(binding)} — задана системным способом: перехват ввода не работает, и в игру эта клавиша доходить не будет.`,
          'Настройки',
        );
      }
      wantHidAgain();
    },
  );
}

export function clearHotkey(kind: HotkeyKind): void {
  if (captureSession()?.target === kind) captureSession()?.cancel('cancelled');
  changeBinding(kind, '');
  emitQuietly(HOTKEY_EVENTS[kind].set, '');
  wantHidAgain();
}

export function clearPushToTalk(): void {
  if (captureSession()?.target === 'ptt') captureSession()?.cancel('cancelled');
  changeBinding('ptt', '');
  inputHost().releasePushToTalk();
  emitQuietly('ptt-set-binding', '');
  emitQuietly('ptt-set-accel', '');
  wantHidAgain();
}

export const storedHotkey = (kind: HotkeyKind): string => storedBinding(kind);
export const storedPushToTalk = (): string => storedBinding('ptt');
