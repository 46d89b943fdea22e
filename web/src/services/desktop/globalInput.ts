// The shell's global input as the page drives it: the stored bindings handed over at start and
// after every change, the shell's key events turned into the call's switches, its refusals shown.
import { z } from 'zod';
import { emit, emitQuietly, listen, shellEvents, shellInternals } from '../bridge/nativeBridge';
import type { NativeToPageEvent } from '../bridge/nativeNames';
import { mouseButtonOf } from './bindingText';
import { antiCheatMode, BINDING_KINDS, changeBinding, changeCount, KIND_LABELS, storedBinding, type BindingKind } from './bindingStore';
import { captureSession, forgetHidWant, inputHost, noteGlobalInputReady, provideInputHost, rememberHidWant, wantHidAgain, type GlobalInputHost } from './inputState';

export interface HidBinding {
  binding: string;
  connected: boolean;
}

export interface HidState {
  ready: boolean;
  armed: boolean;
  bindings: HidBinding[];
}

const hidStateSchema = z.object({ ready: z.boolean(), armed: z.boolean(), bindings: z.array(z.unknown()) });
const hidEntrySchema = z.object({ binding: z.string(), connected: z.boolean() });

let hid: HidState = { ready: false, armed: false, bindings: [] };
const hidListeners = new Set<(state: HidState) => void>();

export const hidState = (): HidState => hid;

export function subscribeHidState(listener: (state: HidState) => void): () => void {
  hidListeners.add(listener);
  return () => void hidListeners.delete(listener);
}

/** For a controller binding the `connected` flag the shell reported for it, else null. */
export function hidConnected(state: HidState, binding: string): boolean | null {
  if (!binding.startsWith('H:')) return null;
  return state.bindings.find((entry) => entry.binding === binding)?.connected ?? null;
}

function takeHidState(payload: unknown): void {
  const parsed = hidStateSchema.safeParse(payload);
  if (!parsed.success) return;
  const bindings = parsed.data.bindings.flatMap((entry) => {
    const read = hidEntrySchema.safeParse(entry);
    return read.success ? [read.data] : [];
  });
  hid = { ready: parsed.data.ready, armed: parsed.data.armed, bindings };
  for (const listener of [...hidListeners]) listener(hid);
}

const NOTICE_AUTHOR = 'Горячие клавиши';
const NOTICE_PLACE = 'Настройки';
const SET_EVENTS = { mute: 'hotkey-set-mute', deafen: 'hotkey-set-deafen' } as const;

function onRegisterFailed(payload: unknown): void {
  if (!Array.isArray(payload)) return;
  const [kind, binding] = payload as unknown[];
  if (!BINDING_KINDS.includes(kind as BindingKind)) return;
  const known = kind as BindingKind;
  // A refusal of a binding the user has since replaced says nothing of the current one.
  if (typeof binding === 'string' && binding !== storedBinding(known)) return;
  changeBinding(known, '');
  inputHost().notice(`hotkey-failed:${known}`, NOTICE_AUTHOR, `${KIND_LABELS[known]}: клавиша занята другой программой. Выберите другую.`, NOTICE_PLACE);
}

function onReady(payload: unknown): void {
  if (typeof payload !== 'boolean') return;
  noteGlobalInputReady(payload);
  inputHost().releasePushToTalk();
  if (!payload) {
    inputHost().notice('global-input-down', NOTICE_AUTHOR, 'Глобальный перехват ввода не встал. Клавиши будут задаваться системным способом — в игру они доходить не будут.', NOTICE_PLACE);
  }
}

const HANDLERS: [NativeToPageEvent, (payload: unknown) => void][] = [
  ['ptt', (payload) => inputHost().holdPushToTalk(payload === true)],
  ['hotkey-mute', () => inputHost().toggleMute()],
  ['hotkey-deafen', () => inputHost().toggleDeafen()],
  ['hotkey-register-failed', onRegisterFailed],
  ['global-input-ready', onReady],
  ['hid-state', takeHidState],
  [
    'global-input-unavailable',
    () => inputHost().notice('macos-input-monitoring', 'Горячие клавиши macOS', 'Разрешите QUORIN мониторинг ввода в системных настройках и перезапустите приложение.', 'Конфиденциальность и безопасность'),
  ],
  ['tray-stop-screen-share', () => inputHost().stopScreenShare()],
];

const atFirstEntry = (): boolean => {
  const entry = (window as { navigation?: { currentEntry?: { index?: number } | null } }).navigation?.currentEntry;
  return typeof entry?.index === 'number' ? entry.index === 0 : history.length <= 1;
};

/** A bound mouse button does only its binding's work: a side button never navigates the page. */
function guardBoundButtons(): void {
  const guard = (event: MouseEvent) => {
    if (event.button < 1) return;
    const bound = BINDING_KINDS.some((kind) => mouseButtonOf(storedBinding(kind)) === event.button);
    if (bound || (event.button === 3 && atFirstEntry())) event.preventDefault();
  };
  for (const name of ['mousedown', 'mouseup', 'auxclick'] as const) window.addEventListener(name, guard, true);
}

let applyRun = 0;
let started = false;

/** Hands the stored bindings to the shell; a newer run or a changed bridge stops an older one. */
export async function applyBindings(): Promise<void> {
  if (!shellEvents()) return;
  applyRun += 1;
  const run = applyRun;
  const bridge = shellInternals();
  const going = () => run === applyRun && shellInternals() === bridge;
  const send = async (event: Parameters<typeof emit>[0], payload?: unknown) => {
    if (!going()) return false;
    await (payload === undefined ? emit(event) : emit(event, payload)).catch(() => undefined);
    return going();
  };
  const antiCheat = antiCheatMode();
  const counts = Object.fromEntries(BINDING_KINDS.map((kind) => [kind, changeCount(kind)])) as Record<BindingKind, number>;
  const bindings = {} as Record<BindingKind, string>;
  for (const kind of BINDING_KINDS) {
    let binding = storedBinding(kind);
    if (antiCheat && binding !== '' && !binding.startsWith('A:')) {
      changeBinding(kind, '');
      counts[kind] = changeCount(kind);
      binding = '';
      inputHost().notice(`hotkey-unusable:${kind}`, NOTICE_AUTHOR, `${KIND_LABELS[kind]}: в режиме античита работают только клавиши — задайте заново.`, NOTICE_PLACE);
    }
    bindings[kind] = binding;
  }
  if (!antiCheat && !(await send('enable-global-input'))) return;
  if (changeCount('ptt') === counts.ptt && !(await send(bindings.ptt.startsWith('A:') ? 'ptt-set-accel' : 'ptt-set-binding', bindings.ptt))) return;
  for (const kind of ['mute', 'deafen'] as const) {
    if (changeCount(kind) === counts[kind] && !(await send(SET_EVENTS[kind], bindings[kind]))) return;
  }
  if (antiCheat || !going()) return;
  forgetHidWant();
  wantHidAgain();
  await send('hid-state-query');
}

/** Once per page in the shell: listens to the shell's input events and hands over the bindings. */
export async function startGlobalInput(host: GlobalInputHost): Promise<void> {
  if (!shellEvents()) return;
  provideInputHost(host);
  if (started) return applyBindings();
  started = true;
  guardBoundButtons();
  await Promise.all(HANDLERS.map(([event, handler]) => listen(event, handler).catch(() => undefined)));
  await applyBindings();
  let sharing = host.sharingScreen();
  emitQuietly('tray-screen-share', sharing);
  host.subscribe(() => {
    wantHidAgain();
    if (host.sharingScreen() === sharing) return;
    sharing = host.sharingScreen();
    emitQuietly('tray-screen-share', sharing);
  });
}

/** At sign-out: the shell forgets every binding and stops any capture and controller listening. */
export function resetGlobalInput(): void {
  applyRun += 1;
  captureSession()?.cancel('cancelled');
  if (!shellEvents()) return;
  for (const event of ['ptt-set-binding', 'ptt-set-accel', 'hotkey-set-mute', 'hotkey-set-deafen'] as const) emitQuietly(event, '');
  emitQuietly('hotkey-capture-cancel');
  rememberHidWant(false, false);
  emitQuietly('hid-input-want', { capture: false, call: false });
}
