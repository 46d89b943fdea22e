// The directory's pages, totals and join refusals.
import type { z } from 'zod';
import type { RequestOutcome } from '../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { countWithWord } from '../../shared/text';
import { discoveryListedSchema, discoveryPageSchema } from '../../shared/wire/guildJoin';

export const QUERY_MAX = 64;
export const SEARCH_PAUSE_MS = 250;

export type DirectoryEntry = z.infer<typeof discoveryListedSchema>;

/** A page of the directory; one without a `servers` list counts as empty, an unreadable one is null. */
export function readDirectoryPage(body: unknown): { servers: DirectoryEntry[]; total: number; cursor: string | null } | null {
  const page = discoveryPageSchema.safeParse(body);
  if (!page.success) return null;
  const servers = page.data.servers ?? [];
  return { servers, total: page.data.total ?? servers.length, cursor: page.data.nextCursor ?? null };
}

/** The shown entries followed by those of the page not shown yet. */
export function appendNew(shown: readonly DirectoryEntry[], page: readonly DirectoryEntry[]): DirectoryEntry[] {
  const seen = new Set(shown.map((entry) => entry.id));
  return [...shown, ...page.filter((entry) => !seen.has(entry.id) && seen.add(entry.id))];
}

export const directoryPath = (query: string, cursor: string | null) =>
  `/api/discovery?q=${encodeURIComponent(query)}&appearance=1${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`;

const servers = (n: number) => countWithWord(n, ['сервер', 'сервера', 'серверов']);
export const totalLine = (query: string, total: number) => (query ? `Нашлось: ${servers(total)}` : `${servers(total)} в каталоге`);

/** The text a refused join leaves on its card. */
export function joinRefusalText(outcome: RequestOutcome): string {
  const body = outcome.отказ;
  if (body?.error === 'banned') return 'На этом сервере вы в бане — вступить нельзя.';
  if (body?.error === 'closed') return 'Сервера больше нет в каталоге.';
  if (body?.error === 'invites-paused' && typeof body.message === 'string' && body.message.trim() !== '') return body.message.trim();
  return (outcome.status === 429 ? null : текстКодаОтказа(body)) ?? текстНеЗагрузилось(outcome);
}

/** Whether a join answer's welcome names rules or questions to go through. */
export function welcomeWaits(body: unknown): boolean {
  const welcome = (body as { welcome?: { rules?: unknown; onboarding?: unknown } | null } | null)?.welcome;
  const waits = (value: unknown) => value === true || (Array.isArray(value) && value.length > 0);
  return waits(welcome?.rules) || waits(welcome?.onboarding);
}
