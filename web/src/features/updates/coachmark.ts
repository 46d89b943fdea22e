// The update button's own hint: opened by itself at most once per version a day, only when the
// user is free to read it, and counted as seen once shown or once the user used the button.
import { useSession } from '../../services/session/useSession';
import { useVoice } from '../../store/voice';

export const REMIND_AFTER_MS = 86_400_000;
export const FIRST_LOOK_MS = 600;
export const COACHMARK_FIRST = 'Здесь можно посмотреть изменения и обновить QUORIN. Кнопка останется в шапке, когда вы закроете подсказку.';
export const COACHMARK_AGAIN = 'Обновление всё ещё доступно. Установите, когда будет удобно.';

const KEYED_VERSION = /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$/;

/** The storage key of a version's hint; none for a version that is not a plain release number. */
export function coachmarkKey(version: string): string | null {
  const trimmed = version.trim();
  return trimmed.length <= 80 && KEYED_VERSION.test(trimmed) ? `quoval_update_coachmark:${trimmed}` : null;
}

function write(storage: Storage, key: string, now: number): void {
  try {
    storage.setItem(key, JSON.stringify({ at: now }));
  } catch {
    // A store that refuses writes only lets the hint show again.
  }
}

/** Which text is due now, if any; a record without a readable past time is set to now instead. */
export function coachmarkDue(storage: Storage, key: string, now: number): string | null {
  let raw: string | null;
  try {
    raw = storage.getItem(key);
  } catch {
    return null;
  }
  if (raw === null) return COACHMARK_FIRST;
  let at: unknown;
  try {
    at = (JSON.parse(raw) as { at?: unknown } | null)?.at;
  } catch {
    at = undefined;
  }
  if (typeof at !== 'number' || !Number.isFinite(at) || at > now) {
    write(storage, key, now);
    return null;
  }
  return now - at >= REMIND_AFTER_MS ? COACHMARK_AGAIN : null;
}

export const markCoachmarkSeen = write;

const TEXT_FIELD = 'input, textarea, select, [contenteditable=""], [contenteditable="true"]';
const OTHER_LAYER = '[aria-modal="true"], dialog[open], [role="dialog"]:not(.title-update-banner), [role="alertdialog"], [role="menu"]';

/** Whether the page may open the hint by itself: signed in, out of calls, seen, the button on screen, nothing else over it. */
export function coachmarkAllowed(trigger: Element | null): boolean {
  if (!trigger || useSession.getState().status !== 'in') return false;
  const voice = useVoice.getState();
  if (voice.connected || voice.connecting || document.visibilityState !== 'visible') return false;
  const box = trigger.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0 || box.bottom <= 0 || box.right <= 0 || box.top >= innerHeight || box.left >= innerWidth) return false;
  const focused = document.activeElement;
  return !focused?.matches(TEXT_FIELD) && document.querySelector(OTHER_LAYER) === null;
}
