// A group's invitation link as the service answers it, and the one record per application window of
// a link change in flight or of unknown outcome, which holds every other link change back.
import { create } from 'zustand';

const CODE = /^[ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789]{10}$/;
const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

export interface GroupLink {
  code: string;
  expiresAt: string;
}

/** The link, null for no link, or undefined when the answer is unreadable. */
export function readGroupLink(body: unknown): GroupLink | null | undefined {
  if (!body || typeof body !== 'object') return undefined;
  const { code, expiresAt } = body as Record<string, unknown>;
  if (code === null && expiresAt === null) return null;
  if (typeof code !== 'string' || !CODE.test(code) || typeof expiresAt !== 'string' || !INSTANT.test(expiresAt)) return undefined;
  const time = new Date(expiresAt);
  return Number.isFinite(time.getTime()) && time.toISOString() === expiresAt ? { code, expiresAt } : undefined;
}

/** Whether a live link existed when it was revoked, or undefined when the answer is unreadable. */
export function readRevocation(body: unknown): boolean | undefined {
  if (!body || typeof body !== 'object') return undefined;
  const { ok, было } = body as Record<string, unknown>;
  return ok === true && typeof было === 'boolean' ? было : undefined;
}

const END = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });
export const linkEndText = (link: GroupLink): string => END.format(new Date(link.expiresAt));
export const groupLinkAddress = (link: GroupLink): string => `${location.origin}/g/${link.code}`;

export interface LinkChange {
  kind: 'create' | 'revoke';
  target: string;
  state: 'pending' | 'unknown';
}

export const useGroupLinkChanges = create<{ mutation: LinkChange | null; clipboard: string | null; revision: number }>(() => ({ mutation: null, clipboard: null, revision: 0 }));

export function beginLinkChange(change: LinkChange): void {
  useGroupLinkChanges.setState((state) => ({ mutation: change, revision: state.revision + 1 }));
}

export function endLinkChange(unknown: boolean): void {
  useGroupLinkChanges.setState((state) => ({ mutation: unknown && state.mutation ? { ...state.mutation, state: 'unknown' } : null, revision: state.revision + 1 }));
}

/** A read of the group settles a change of unknown outcome made to it. */
export function settleUnknownChange(groupId: string): void {
  useGroupLinkChanges.setState((state) => (state.mutation?.state === 'unknown' && state.mutation.target === groupId ? { mutation: null, revision: state.revision + 1 } : state));
}
