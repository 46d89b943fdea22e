// An invite link opened while signed out, kept for a day so that sign-in can bring the person back
// to it. It lives in session storage, local storage and memory: whichever survives the trip.
import { inviteCodeOrVanity } from '../../shared/wire/guilds';
import { pageStorages } from './pageStorages';

export type InviteKind = 'сервер' | 'группа';
export interface PendingInvite {
  код: string;
  вид: InviteKind;
  когда: number;
  намерение?: 'вступить';
}

const KEY = 'quoval.invite';
const VALID_MS = 86_400_000;
const MAX_STORED = 512;
const MAX_PATH = 140;

let inMemory: string | null = null;

/** The invite a path points to: "/invite/<server code>" or "/g/<group code>". */
export function inviteFromPath(path: string): { код: string; вид: InviteKind } | null {
  if (path.length > MAX_PATH) return null;
  const server = /^\/invite\/([^/?#]+)\/?$/.exec(path);
  if (server) {
    const код = inviteCodeOrVanity(decodeURIComponentSafe(server[1]));
    return код ? { код, вид: 'сервер' } : null;
  }
  const group = /^\/g\/([A-Za-z0-9]+)\/?$/.exec(path);
  return group ? { код: group[1], вид: 'группа' } : null;
}

export function invitePath(invite: { код: string; вид: InviteKind }): string {
  return invite.вид === 'сервер' ? `/invite/${encodeURIComponent(invite.код)}` : `/g/${encodeURIComponent(invite.код)}`;
}

function decodeURIComponentSafe(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return '';
  }
}

export function rememberInvite(invite: { код: string; вид: InviteKind }, intent?: 'вступить', now = Date.now()): void {
  const text = JSON.stringify({ код: invite.код, вид: invite.вид, когда: now, ...(intent ? { намерение: intent } : {}) });
  if (text.length > MAX_STORED) return;
  inMemory = text;
  for (const storage of pageStorages()) {
    try {
      storage.setItem(KEY, text);
    } catch {
      // Memory still holds it for this page.
    }
  }
}

function parse(raw: string | null, now: number): PendingInvite | null {
  if (raw === null || raw.length > MAX_STORED) return null;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const { код, вид, когда, намерение: intent } = value as Record<string, unknown>;
  if (typeof код !== 'string' || код === '' || (вид !== 'сервер' && вид !== 'группа')) return null;
  if (typeof когда !== 'number' || !Number.isFinite(когда) || когда > now || now - когда > VALID_MS) return null;
  return { код, вид, когда, ...(intent === 'вступить' ? { намерение: intent } : {}) };
}

/** The remembered invite, or null when none is kept or it has expired. */
export function readPendingInvite(now = Date.now()): PendingInvite | null {
  for (const raw of [inMemory, ...pageStorages().map((storage) => safeGet(storage))]) {
    const invite = parse(raw, now);
    if (invite) return invite;
  }
  return null;
}

function safeGet(storage: Storage): string | null {
  try {
    return storage.getItem(KEY);
  } catch {
    return null;
  }
}

export function forgetPendingInvite(): void {
  inMemory = null;
  for (const storage of pageStorages()) {
    try {
      storage.removeItem(KEY);
    } catch {
      // Nothing stored.
    }
  }
}
