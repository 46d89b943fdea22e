// Personal notes about people: what the viewer wrote, kept per person, saved one at a time per card,
// and forgotten on sign-out or an account switch. Changes made on other devices arrive here too.
import { create } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { registerSignOutCleanup } from '../../services/session/signOutCleanup';

export const ЗАМЕТКА_ДО = 256;
export const useNotes = create<{ заметки: Record<string, string | null> }>(() => ({ заметки: {} }));

type NotesListener = (userId: string, note: string) => void;
let listener: NotesListener | null = null;
let epoch = 0;

export function listenToUserNotes(next: NotesListener | null): void {
  listener = next;
}

export function запомнитьЗаметку(userId: string, note: string | null): void {
  useNotes.setState((state) => ({ заметки: { ...state.заметки, [userId]: note } }));
}

export function passUserNote(userId: string, note: string): void {
  запомнитьЗаметку(userId, note === '' ? null : note);
  listener?.(userId, note);
}

export function забытьЗаметки(): void {
  epoch += 1;
  useNotes.setState({ заметки: {} });
}
registerSignOutCleanup('user-notes', забытьЗаметки);

/** The draft as it is stored: line breaks as LF, trimmed, at most 256 characters, empty as null. */
export function cleanNote(draft: string): string | null {
  const text = draft.replace(/\r\n?/g, '\n').trim().slice(0, ЗАМЕТКА_ДО);
  return text === '' ? null : text;
}

const UNCONFIRMED = 'Сохранение не подтверждено. Проверьте заметку перед повторной попыткой.';
const REFUSED = 'Заметка не сохранилась';
export type NoteSave = { ok: true } | { ok: false; text: string } | null;

/** A card's note writer, bound to the notes as they are now: after a sign-out its writes do nothing. */
export function captureNoteWriter(): (userId: string, draft: string) => Promise<NoteSave> {
  const mine = epoch;
  let queue: Promise<unknown> = Promise.resolve();
  const write = async (userId: string, draft: string): Promise<NoteSave> => {
    if (mine !== epoch) return null;
    const previous = useNotes.getState().заметки[userId] ?? null;
    const note = cleanNote(draft);
    if (note === previous) return null;
    запомнитьЗаметку(userId, note);
    const outcome = await запрос(`/api/users/${encodeURIComponent(userId)}/note`, {
      method: 'PUT',
      body: JSON.stringify({ note }),
      headers: { 'content-type': 'application/json' },
    });
    if (mine !== epoch) return null;
    const body = outcome.ok ? ((await outcome.json()) as { note?: unknown } | null) : null;
    if (mine !== epoch) return null;
    const stored = body?.note;
    if (!outcome.ok || (stored !== null && typeof stored !== 'string')) {
      запомнитьЗаметку(userId, previous);
      if (outcome.status === 0 || outcome.ok) return { ok: false, text: UNCONFIRMED };
      return { ok: false, text: текстКодаОтказа(outcome.отказ) ?? REFUSED };
    }
    запомнитьЗаметку(userId, stored);
    return { ok: true };
  };
  return (userId, draft) => {
    const next = queue.then(() => write(userId, draft));
    queue = next.catch(() => undefined);
    return next;
  };
}
