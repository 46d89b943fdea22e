// Reads an invite for its landing card: the preview for guests, the full record when signed in.
import { z } from 'zod';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстМёртвойСсылки, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import type { InviteKind } from '../../services/session/pendingInvite';

const GIVE_UP_MS = 20_000;

const personSchema = z.object({ name: z.string().min(1).max(64), avatar: z.string().max(2048).nullable() });
const tagSchema = z.object({ text: z.string().min(1).max(8), badge: z.string().max(2048).nullable().optional() });
const appearanceSchema = z.object({
  splash: z.string().max(2048).nullable().optional(),
  accent: z.string().regex(/^#[0-9a-f]{6}$/i).nullable().optional(),
});
const bodySchema = z.object({
  name: z.string().nullable(),
  members: z.number().int().min(0).max(Number.MAX_SAFE_INTEGER),
});

export interface InviteCard {
  id: string;
  name: string;
  icon: string | null;
  splash: string | null;
  members: number;
  online: number | null;
  member: boolean;
  byApplication: boolean;
  full: boolean;
  badge: string | null;
  profile: z.infer<typeof personSchema> | null;
  tag: z.infer<typeof tagSchema> | null;
  inviter: z.infer<typeof personSchema> | null;
}

export type InviteLoad = { card: InviteCard } | { failure: string; retryable: boolean; dead?: true };

export const SESSION_CHANGED = 'Сеанс изменился. Проверьте приглашение ещё раз.';

function optional<T>(schema: z.ZodType<T>, value: unknown): T | null {
  const parsed = schema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

export function inviteAddress(code: string, kind: InviteKind, guest: boolean): string {
  const base = kind === 'сервер' ? (guest ? 'invite-preview' : 'invites') : guest ? 'dm-invite-preview' : 'dm-invites';
  return `/api/${base}/${encodeURIComponent(code)}${kind === 'сервер' ? '?appearance=1' : ''}`;
}

export function readInviteCard(code: string, kind: InviteKind, body: unknown): InviteLoad {
  const base = bodySchema.safeParse(body);
  if (!base.success) return { failure: 'Не удалось загрузить приглашение. Попробуйте ещё раз.', retryable: true };
  const record = body as Record<string, unknown>;
  let appearance: z.infer<typeof appearanceSchema> | null = null;
  if (record.appearance !== undefined && record.appearance !== null) {
    const parsed = appearanceSchema.safeParse(record.appearance);
    if (!parsed.success) return { failure: 'Не удалось проверить оформление приглашения. Повторите загрузку.', retryable: true };
    appearance = parsed.data;
  }
  const { members } = base.data;
  const online = record.online;
  return {
    card: {
      id: text(record.guildId) ?? code,
      name: base.data.name?.trim() || (kind === 'сервер' ? 'Сервер' : 'Групповая переписка'),
      icon: text(record.icon),
      splash: appearance?.splash ?? null,
      members,
      online: typeof online === 'number' && Number.isSafeInteger(online) && online >= 0 && online <= members ? online : null,
      member: record.member === true,
      byApplication: record.byApplication === true,
      full: record.full === true,
      badge: text(record.badge),
      profile: optional(personSchema, record.profile),
      tag: optional(tagSchema, record.tag),
      inviter: optional(personSchema, record.inviter),
    },
  };
}

function failureOf(outcome: RequestOutcome, kind: InviteKind): InviteLoad {
  if (outcome.status === 404) return { failure: текстМёртвойСсылки(kind), retryable: false, dead: true };
  if (outcome.status === 0) return { failure: 'Не удалось загрузить приглашение. Проверьте соединение и повторите.', retryable: true };
  return { failure: `Не удалось проверить ссылку. ${текстНеЗагрузилось(outcome)}`, retryable: true };
}

/** One look at the invite, given up after 20 s; `current` says whether the asking session still lives. */
export async function loadInvite(code: string, kind: InviteKind, guest: boolean, current: () => boolean = () => true): Promise<InviteLoad> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const gaveUp = new Promise<'late'>((resolve) => {
    timer = setTimeout(() => {
      controller.abort();
      resolve('late');
    }, GIVE_UP_MS);
  });
  try {
    const outcome = await Promise.race([запрос(inviteAddress(code, kind, guest), { signal: controller.signal }), gaveUp]);
    if (outcome === 'late') return { failure: 'Ответ на проверку приглашения не пришёл. Проверьте связь и повторите.', retryable: true };
    if (!current()) return { failure: SESSION_CHANGED, retryable: true };
    if (!outcome.ok) return failureOf(outcome, kind);
    const body = await outcome.json();
    if (!current()) return { failure: SESSION_CHANGED, retryable: true };
    return readInviteCard(code, kind, body);
  } finally {
    clearTimeout(timer);
  }
}
