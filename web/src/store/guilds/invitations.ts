// Invite codes of a server, the official server's door and invitations into voice rooms.
import { запрос } from '../../services/api/apiClient';
import type { InviteTerms } from '../../shared/inviteTerms';
import { captureSessionOwner } from '../../services/session/useSession';
import { forgetVoiceInvite } from '../calls';
import { mediaSide } from '../core/mediaLink';
import type { FrameBody } from '../core/frames';
import { loadGuilds, selectGuild } from './guildActions';
import { join } from './joining';
import { openCallOverlay, объяснитьОтказ, serviceToast } from '../view';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

export interface InviteResult {
  code: string | null;
  status: number;
  почему: string | null;
  ждатьМс: number;
  отказ: Record<string, unknown> | null;
  /** The terms the service granted, when the answer names them. */
  условия?: InviteTerms;
}

export async function createInvite(guildId: string | null = app().currentGuildId): Promise<InviteResult> {
  if (!guildId) return { code: null, status: 0, почему: 'нет-сервера', ждатьМс: 0, отказ: null };
  const outcome = await запрос(`/api/guilds/${guildId}/invites`, { method: 'POST', ...json({}) });
  const body = outcome.ok ? ((await outcome.json().catch(() => null)) as Record<string, unknown> | null) : null;
  const code = typeof body?.code === 'string' && body.code.trim() !== '' && body.code.length <= 256 ? body.code : null;
  const почему = outcome.ok ? (code ? null : 'нечитаемо') : (outcome.почему ?? null);
  const условия =
    body && (typeof body.expiresAt === 'string' || body.expiresAt === null) && 'expiresAt' in body && typeof body.maxUses === 'number'
      ? { expiresAt: body.expiresAt as string | null, maxUses: body.maxUses, uses: typeof body.uses === 'number' ? body.uses : 0, ...(typeof body.createdAt === 'string' ? { createdAt: body.createdAt } : {}) }
      : undefined;
  return { code, status: outcome.status, почему, ждатьМс: outcome.ждатьМс, отказ: outcome.отказ, ...(условия ? { условия } : {}) };
}

/** The ids among `ids` that cannot be invited to the server. */
export async function проверитьКогоНельзя(guildId: string, ids: readonly string[]): Promise<string[] | null> {
  const outcome = await запрос(`/api/guilds/${guildId}/invite-check`, { method: 'POST', ...json({ ids }) });
  if (!outcome.ok) return null;
  const body = (await outcome.json().catch(() => null)) as { нельзя?: unknown } | null;
  const list = Array.isArray(body?.нельзя) ? body.нельзя : null;
  return list ? list.filter((id): id is string => typeof id === 'string' && ids.includes(id)) : null;
}

export async function joinOfficial(): Promise<string | null> {
  const outcome = await запрос('/api/guilds/official/join', { method: 'POST' });
  if (!outcome.ok) {
    await объяснитьОтказ('Сервер QUORIN', outcome);
    return null;
  }
  const body = (await outcome.json().catch(() => null)) as { guildId?: unknown } | null;
  if (typeof body?.guildId !== 'string') {
    serviceToast('official-join-unknown', 'Сервер QUORIN', 'Не удалось подтвердить вход. Проверьте список серверов перед повтором.');
    return null;
  }
  await loadGuilds();
  return body.guildId;
}

export type VoiceInviteRefusal = { error: string; retryAfterMs?: number; message?: string };

export async function inviteToVoice(channelId: string, body: Record<string, unknown>): Promise<null | VoiceInviteRefusal> {
  const owner = me()?.steamId64;
  const outcome = await запрос(`/api/channels/${channelId}/invite`, { method: 'POST', ...json(body) });
  if (me()?.steamId64 !== owner) return { error: 'cancelled' };
  if (outcome.status === 0 || outcome.status >= 500) return { error: 'unconfirmed' };
  if (!outcome.ok) {
    const error = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : 'error';
    const message = typeof outcome.отказ?.message === 'string' ? outcome.отказ.message : undefined;
    return { error, ...(outcome.ждатьМс > 0 ? { retryAfterMs: outcome.ждатьМс } : {}), ...(message ? { message } : {}) };
  }
  const answer = (await outcome.json().catch(() => null)) as { ok?: unknown } | null;
  return answer?.ok === true ? null : { error: 'unconfirmed' };
}

export function dismissVoiceInvite(): void {
  forgetVoiceInvite();
}

/**
 * Accepts an invitation: the guild opens (joined by its code when needed), then the voice room when
 * the invitation names one; a server invite without a room only opens the server.
 */
export async function enterVoiceInvite(invite: FrameBody | null = app().voiceInvite): Promise<boolean> {
  if (!invite) return false;
  forgetVoiceInvite();
  const { channelId, channelName, guildId, code } = invite;
  if ((typeof channelId !== 'string' && channelId != null) || typeof guildId !== 'string') return false;
  const owner = captureSessionOwner();
  if (app().guilds.some((guild) => guild.id === guildId)) await selectGuild(guildId);
  else if (typeof code !== 'string' || !(await join(code))) return false;
  if (typeof channelId !== 'string') return owner();
  const voice = mediaSide().голос;
  if (!owner() || !voice) return false;
  voice.join(channelId, typeof channelName === 'string' ? channelName : '', 'channel', undefined, { входРешён: () => openCallOverlay() });
  return true;
}
