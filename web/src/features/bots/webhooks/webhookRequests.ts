// The webhook screens' requests: a server's integrations, one channel's webhooks and the changes to
// one, all through the bot platform's door; and the check post, sent straight to the webhook's own
// address the way an outside program would, without the page's credentials.
import { resolveApiUrl } from '../../../services/api/serviceOrigins';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { changedWebhookSchema, channelWebhookListSchema, createdWebhookSchema, incomingAnswerSchema, integrationsSchema, revealedWebhookSchema, rotatedWebhookSchema } from '../../../shared/wire/bots';
import { BotPortalError, botError, botPortalData, botPortalRequest } from '../../chat';

const TEST_WAIT_MS = 15_000;
const guildPath = (guildId: string) => `/api/bot-platform/guilds/${encodeURIComponent(guildId)}`;
const listPath = (guildId: string, channelId: string) => `${guildPath(guildId)}/channels/${encodeURIComponent(channelId)}/webhooks`;
const hookPath = (guildId: string, channelId: string, id: string) => `${listPath(guildId, channelId)}/${encodeURIComponent(id)}`;

export const loadIntegrations = (guildId: string, signal?: AbortSignal) => botPortalData(integrationsSchema, `${guildPath(guildId)}/integrations`, 'GET', undefined, signal);
export const loadChannelWebhooks = (guildId: string, channelId: string, signal?: AbortSignal) => botPortalData(channelWebhookListSchema, listPath(guildId, channelId), 'GET', undefined, signal);
export const createWebhook = (guildId: string, channelId: string, name: string) => botPortalData(createdWebhookSchema, listPath(guildId, channelId), 'POST', { name, description: '' });
export const changeWebhook = (guildId: string, channelId: string, id: string, fields: { name?: string; icon?: string | null; channelId?: string }) =>
  botPortalData(changedWebhookSchema, hookPath(guildId, channelId, id), 'PATCH', fields);
export const revealWebhook = (guildId: string, channelId: string, id: string) => botPortalData(revealedWebhookSchema, `${hookPath(guildId, channelId, id)}/reveal`, 'POST');
export const rotateWebhook = (guildId: string, channelId: string, id: string, expectedVersion: number) =>
  botPortalData(rotatedWebhookSchema, `${hookPath(guildId, channelId, id)}/token/rotate`, 'POST', { expectedVersion });
export const deleteWebhook = (guildId: string, channelId: string, id: string) => botPortalRequest(hookPath(guildId, channelId, id), 'DELETE');
export const uninstallBot = (guildId: string, applicationId: string) => botPortalRequest(`${guildPath(guildId)}/installations/${encodeURIComponent(applicationId)}`, 'DELETE');

/** Seconds of a `retry_after` in the body, else of a `retry-after` header, as milliseconds. */
function waitOf(body: unknown, header: string | null): number {
  const fromBody = (body as { retry_after?: unknown } | null)?.retry_after;
  const seconds = typeof fromBody === 'number' ? fromBody : Number(header);
  return Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : 0;
}

/** Posts the check message and resolves to the channel the service put it in. */
export async function sendWebhookCheck(path: string, name: string): Promise<string> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), TEST_WAIT_MS);
  const content = `Проверка вебхука «${name}»: сообщения из внешних сервисов будут приходить сюда.`;
  let answer: Response;
  try {
    answer = await fetch(`${resolveApiUrl(path)}?wait=true`, {
      method: 'POST',
      credentials: 'omit',
      cache: 'no-store',
      referrerPolicy: 'no-referrer',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ content }),
      signal: controller.signal,
    });
  } catch {
    throw controller.signal.aborted ? botError('bot_outcome_unknown', true) : new BotPortalError('', текстНеЗагрузилось({ status: 0, почему: 'нет-связи' } as never));
  } finally {
    clearTimeout(timer);
  }
  const body: unknown = await answer.json().catch(() => null);
  if (!answer.ok) {
    const refusal = body && typeof body === 'object' ? (body as Record<string, unknown>) : null;
    const wait = waitOf(body, answer.headers.get('retry-after'));
    const outcome = { status: answer.status, ok: false, отказ: refusal && wait > 0 ? { ...refusal, retryAfterMs: wait } : refusal, ждатьМс: wait, почему: null };
    throw new BotPortalError(typeof refusal?.error === 'string' ? refusal.error : '', текстНеЗагрузилось(outcome as never), answer.status);
  }
  const parsed = incomingAnswerSchema.safeParse(body);
  if (!parsed.success) throw botError('bot_invalid_response', true);
  return parsed.data.channel_id;
}
