// Marking a folder read: one marking at a time, the folder's ids checked before sending, the reply
// checked whole, and only channels read earlier than the reply's time moved forward.
import { z } from 'zod';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import { railToast } from './railSave';

export const BUSY_TEXT = 'Предыдущая отметка ещё не завершена. Дождитесь её результата.';
export const IDS_TEXT = 'Состав папки не подтверждён. Откройте меню папки заново.';
export const UNCONFIRMED_TEXT = 'Не удалось подтвердить список прочитанных каналов. Отметки могли сохраниться — проверьте счётчики после обновления.';
// The top of the channels-per-server ladder: a reply can list no more than this per server.
const CHANNELS_PER_GUILD = 500;

const id = z.string().min(1).max(64);
const replySchema = z.object({ ok: z.literal(true), channels: z.number().int().min(0), channelIds: z.array(id), at: z.string() });

let marking = false;
export const folderReadRunning = (): boolean => marking;

const exactIso = (text: string): boolean => {
  const time = Date.parse(text);
  return /\.\d{3}Z$/.test(text) && Number.isFinite(time) && new Date(time).toISOString() === text;
};

export async function markFolderRead(guildIds: readonly string[]): Promise<void> {
  if (marking) return railToast(BUSY_TEXT);
  if (guildIds.length < 1 || guildIds.length > 100 || new Set(guildIds).size !== guildIds.length || !guildIds.every((item) => id.safeParse(item).success)) return railToast(IDS_TEXT);
  marking = true;
  try {
    const outcome = await запрос('/api/me/read-folder', { method: 'POST', body: JSON.stringify({ guildIds }), headers: { 'content-type': 'application/json' } });
    if (outcome.status === 0) return railToast(UNCONFIRMED_TEXT);
    if (!outcome.ok) return void (await store.объяснитьОтказ('Отметка папки не подтверждена', outcome));
    const parsed = replySchema.safeParse(await outcome.json().catch(() => null));
    const reply = parsed.success ? parsed.data : null;
    const sound =
      reply !== null &&
      reply.channelIds.length === reply.channels &&
      new Set(reply.channelIds).size === reply.channelIds.length &&
      reply.channelIds.length <= 100 * CHANNELS_PER_GUILD &&
      exactIso(reply.at);
    if (!sound || !reply) return railToast(UNCONFIRMED_TEXT);
    const lastRead = store.useApp.getState().lastRead;
    const behind = reply.channelIds.filter((channelId) => !lastRead[channelId] || Date.parse(lastRead[channelId]) < Date.parse(reply.at));
    if (behind.length > 0) store.onEvent({ t: 'read:guild', d: { channelIds: behind, at: reply.at } });
  } catch {
    railToast(UNCONFIRMED_TEXT);
  } finally {
    marking = false;
  }
}
