// The user's global input bindings as this device keeps them, with a change counter per kind so
// that a slow hand-over to the shell never overwrites a binding the user changed meanwhile.

export type BindingKind = 'ptt' | 'mute' | 'deafen';

export const BINDING_KINDS: readonly BindingKind[] = ['ptt', 'mute', 'deafen'];

const STORAGE_KEYS: Record<BindingKind, string> = {
  ptt: 'quoval_ptt_desktop',
  mute: 'quoval_mute_desktop',
  deafen: 'quoval_deafen_desktop',
};

export const KIND_LABELS: Record<BindingKind, string> = { ptt: 'Рация', mute: 'Микрофон', deafen: 'Звук' };

const ANTI_CHEAT_KEY = 'quoval_anticheat';

const changes: Record<BindingKind, number> = { ptt: 0, mute: 0, deafen: 0 };

/** The stored binding of a kind; an empty text when none (or storage cannot be read). */
export function storedBinding(kind: BindingKind): string {
  try {
    return localStorage.getItem(STORAGE_KEYS[kind]) ?? '';
  } catch {
    return '';
  }
}

/** Stores (or, for an empty text, removes) a binding the user chose; the kind's counter moves. */
export function changeBinding(kind: BindingKind, binding: string): void {
  changes[kind] += 1;
  try {
    if (binding === '') localStorage.removeItem(STORAGE_KEYS[kind]);
    else localStorage.setItem(STORAGE_KEYS[kind], binding);
  } catch {
    // The binding still reaches the shell for this run of the page.
  }
}

export const changeCount = (kind: BindingKind): number => changes[kind];

function readAntiCheat(): boolean {
  try {
    return localStorage.getItem(ANTI_CHEAT_KEY) === '1';
  } catch {
    return false;
  }
}

// The shell sets up its input capture once at start, so the mode read at page load holds until a relaunch.
let antiCheatAtLoad = readAntiCheat();

export const antiCheatMode = (): boolean => antiCheatAtLoad;

/** Keeps the choice for the next start; false when storage refused it. */
export function setAntiCheatMode(on: boolean): boolean {
  try {
    if (on) localStorage.setItem(ANTI_CHEAT_KEY, '1');
    else localStorage.removeItem(ANTI_CHEAT_KEY);
    return true;
  } catch {
    return false;
  }
}

/** Reads the stored mode again, as a fresh page load would. */
export function reloadAntiCheatForTests(): void {
  antiCheatAtLoad = readAntiCheat();
}
