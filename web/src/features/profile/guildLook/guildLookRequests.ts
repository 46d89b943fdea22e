// Reading and saving one's own look on a server: the look first, then the nickname, each refusal in
// its own words, an unreadable answer never taken for a saved one.
import { z } from 'zod';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось, текстНеСохранилось, текстОтказаПоЧастоте } from '../../../services/refusals/refusalTexts';
import type { ServerLook } from '../../../shared/serverLook';
import { localLookRefusal, memberLookAnswer, normalise, savedOf, sentForm, type GuildDraft, type GuildRights, type GuildSaved, type MemberLook } from './memberLook';

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;
const code = (outcome: RequestOutcome) => outcome.отказ?.error;
const lookPath = (guildId: string) => `/api/guilds/${encodeURIComponent(guildId)}/members/me/look`;
const json = (method: string, body: unknown): RequestInit => ({ method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

async function readAnswer(outcome: RequestOutcome, guildId: string): Promise<MemberLook | null> {
  if (!outcome.ok) return null;
  const parsed = memberLookAnswer(guildId).safeParse(await outcome.json().catch(() => null));
  return parsed.success ? (parsed.data as MemberLook) : null;
}

export type LoadResult = { вид: 'есть'; answer: MemberLook } | { вид: 'не-участник' } | { вид: 'отказ'; текст: string };

export async function loadMemberLook(request: Request, guildId: string, signal?: AbortSignal): Promise<LoadResult> {
  const outcome = await request(lookPath(guildId), { signal });
  if (outcome.status === 404 && code(outcome) === 'not-a-member') return { вид: 'не-участник' };
  const answer = await readAnswer(outcome, guildId);
  if (answer) return { вид: 'есть', answer };
  // A 2xx that cannot be read is told as an empty answer would be.
  return { вид: 'отказ', текст: текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome) };
}

const lost = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status === 408 || outcome.status >= 500;

export function guildLookRefusalText(body: Record<string, unknown> | null): string {
  const error = body?.error;
  if (error === 'not-a-member') return 'Вы больше не участник этого сервера.';
  if (error === 'timed-out') return 'Пока идёт тайм-аут, облик на этом сервере не меняется. Вернуть основной можно.';
  if (error === 'too-fast') return текстОтказаПоЧастоте(body);
  return текстКодаОтказа(body) ?? 'Не удалось сохранить профиль сервера. Попробуйте ещё раз.';
}

export function nicknameRefusalText(body: Record<string, unknown> | null): string {
  const error = body?.error;
  if (error === 'forbidden' || error === 'nickname-forbidden') return 'На этом сервере нельзя менять своё прозвище — так решил сервер.';
  if (error === 'timed-out') return 'Пока идёт тайм-аут, прозвище на этом сервере не меняется.';
  if (error === 'invalid') return 'Такое прозвище сервер не принял — проверьте знаки.';
  if (error === 'not-a-member') return 'Вы больше не участник этого сервера.';
  if (error === 'too-fast') return текстОтказаПоЧастоте(body);
  return 'Не удалось сохранить прозвище. Попробуйте ещё раз.';
}

export interface GuildSaveResult {
  saved: GuildSaved;
  can: GuildRights;
  messages: string[];
}

/** The look body, then the nickname; a failure of one leaves the other to run. */
export async function saveGuildLook(request: Request, guildId: string, selfId: string, draft: GuildDraft, saved: GuildSaved, can: GuildRights, alive: () => boolean): Promise<GuildSaveResult | null> {
  const messages: string[] = [];
  let next = saved;
  let rights = can;
  const { nickname, ...look } = sentForm(draft);
  if (Object.keys(look).length > 0) {
    const refusal = localLookRefusal(look as Partial<ServerLook>, can);
    if (refusal) messages.push(guildLookRefusalText({ error: refusal }));
    else {
      const outcome = await request(lookPath(guildId), json('PATCH', look));
      if (!alive()) return null;
      const answer = await readAnswer(outcome, guildId);
      if (answer) {
        next = { ...savedOf(answer), nickname: next.nickname };
        rights = answer.can;
      } else if (outcome.ok || lost(outcome)) messages.push(текстНеСохранилось(outcome.ok ? { ...outcome, status: 200 } : outcome));
      else messages.push(guildLookRefusalText(outcome.отказ));
    }
  }
  if (nickname !== undefined) {
    if (!rights.nickname) messages.push(nicknameRefusalText({ error: 'nickname-forbidden' }));
    else {
      const path = `/api/guilds/${encodeURIComponent(guildId)}/members/${encodeURIComponent(selfId)}/nickname`;
      const outcome = await request(path, json('PATCH', { nickname }));
      if (!alive()) return null;
      const parsed = outcome.ok ? z.object({ nickname: z.string().max(128).nullable() }).safeParse(await outcome.json().catch(() => null)) : null;
      if (parsed?.success) next = { ...next, nickname: normalise('nickname', parsed.data.nickname) };
      else if (outcome.ok || lost(outcome)) messages.push(текстНеСохранилось(outcome.ok ? { ...outcome, status: 200 } : outcome));
      else messages.push(nicknameRefusalText(outcome.отказ));
    }
  }
  return { saved: next, can: rights, messages };
}
