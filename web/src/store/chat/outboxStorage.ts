// The stored outbox: the own rows of channels with a send in flight, kept in local storage so a
// reload brings them back as failed rows until the service says which of them arrived, and the
// edits still waiting for the link, which a reload sends again.
import { МЕСТНЫЙ_НОМЕР } from './feedRules';
import { me } from '../core/currentUser';
import { readLocal, writeLocal } from '../core/localWrites';
import type { Message } from '../core/types';
import { app, useApp } from '../core/useApp';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const OUTBOX_KEY = STORAGE_KEYS.outbox;
const SAVED_ROWS = 30;

const pendingChannels = new Set<string>();
const restored = new Map<string, Message[]>();
const edits = new Map<string, QueuedEdit>();

/** The body of a `msg:edit` that has not left the page yet. */
export interface QueuedEdit {
  id: string;
  content: string;
  attachments?: Record<string, unknown>[];
}

export const hasPending = (channelId: string): boolean => pendingChannels.has(channelId);

/** The channel's own rows are saved with the others from the next save on. */
export function addPendingChannel(channelId: string): void {
  pendingChannels.add(channelId);
}

/** A row of the channel waits for its files: it is saved with the others from now on. */
export function keepPendingChannel(channelId: string): void {
  pendingChannels.add(channelId);
  saveOutbox();
}

// A row still waiting for its files keeps its text and the files already stored; the files on
// their way do not outlive the page.
function withoutUploads(row: Message): Message {
  if (!row.загрузка) return row;
  const saved = { ...row };
  delete saved.загрузка;
  return saved;
}

export function saveOutbox(): void {
  const user = me();
  if (!user) return;
  const rows: Message[] = [];
  for (const channelId of [...pendingChannels]) {
    const own = (app().messages[channelId] ?? []).filter((message) => message.id.startsWith(МЕСТНЫЙ_НОМЕР));
    if (own.length === 0 && !(restored.get(channelId)?.length ?? 0)) pendingChannels.delete(channelId);
    rows.push(...own.map(withoutUploads));
  }
  for (const list of restored.values()) rows.push(...list.filter((row) => !rows.some((other) => other.id === row.id)));
  const правки = [...edits.values()].slice(-SAVED_ROWS);
  writeLocal(
    OUTBOX_KEY,
    rows.length === 0 && правки.length === 0 ? null : { владелец: user.steamId64, строки: rows.slice(-SAVED_ROWS), ...(правки.length > 0 ? { правки } : {}) },
  );
}

/** The message's latest edit waits for the link; an earlier one of it is replaced. */
export function keepEdit(edit: QueuedEdit): void {
  edits.delete(edit.id);
  edits.set(edit.id, edit);
  saveOutbox();
}

export function forgetEdit(id: string): void {
  if (edits.delete(id)) saveOutbox();
}

export const queuedEdits = (): QueuedEdit[] => [...edits.values()];

function readEdit(raw: unknown): QueuedEdit | null {
  const edit = raw as Partial<Record<keyof QueuedEdit, unknown>> | null;
  if (typeof edit?.id !== 'string' || typeof edit.content !== 'string') return null;
  if (edit.attachments === undefined) return { id: edit.id, content: edit.content };
  if (!Array.isArray(edit.attachments) || !edit.attachments.every((item) => item !== null && typeof item === 'object')) return null;
  return { id: edit.id, content: edit.content, attachments: edit.attachments as Record<string, unknown>[] };
}

// Echoes, removed rows and trims change a pending channel's feed without passing through here.
useApp.subscribe((state, previous) => {
  if (state.messages === previous.messages) return;
  for (const channelId of pendingChannels) if (state.messages[channelId] !== previous.messages[channelId]) return saveOutbox();
});

/** This user's saved rows come back as failed rows; their nonces are returned. */
export function readSavedOutbox(): string[] {
  const user = me();
  const saved = readLocal<{ владелец?: unknown; строки?: unknown; правки?: unknown } | null>(OUTBOX_KEY, null);
  if (!user || !saved || saved.владелец !== user.steamId64 || !Array.isArray(saved.строки)) return [];
  for (const edit of Array.isArray(saved.правки) ? saved.правки.map(readEdit) : []) if (edit) edits.set(edit.id, edit);
  const nonces: string[] = [];
  for (const raw of saved.строки as Record<string, unknown>[]) {
    if (typeof raw?.id !== 'string' || !raw.id.startsWith(МЕСТНЫЙ_НОМЕР) || typeof raw.channelId !== 'string' || typeof raw.content !== 'string') continue;
    const row = { ...(raw as unknown as Message), pending: false, failed: true };
    delete row.загрузка;
    const list = restored.get(row.channelId) ?? [];
    if (!list.some((item) => item.id === row.id)) list.push(row);
    restored.set(row.channelId, list);
    pendingChannels.add(row.channelId);
    nonces.push(row.id.slice(МЕСТНЫЙ_НОМЕР.length));
  }
  return nonces;
}

export function restoredRows(channelId: string): Message[] {
  return restored.get(channelId) ?? [];
}

/** Empties the channel's restored rows in place: the history may hold the list. */
export function emptyRestored(channelId: string): void {
  restored.get(channelId)?.splice(0);
}

/** The channel's latest page holds its restored rows now. */
export function forgetRestored(channelId: string): void {
  restored.delete(channelId);
}

export function dropRestored(nonce: string): void {
  for (const rows of restored.values()) {
    const at = rows.findIndex((row) => row.id === МЕСТНЫЙ_НОМЕР + nonce);
    if (at >= 0) rows.splice(at, 1);
  }
}

export function resetOutboxStorage(): void {
  pendingChannels.clear();
  restored.clear();
  edits.clear();
}
