// A play from the panel: the checks the panel makes before asking the service, the 3000 ms
// cooldown, and the service's answer turned into the panel's words.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { waitPhrase, ждатьМс, текстКодаОтказа, текстОграничения, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import { STALE_REPLY, useSoundSets, остыть } from './soundSets';
import type { Tile } from './panelSections';
import type { PreviewResult } from './soundPlayer';

export const COOLDOWN_MS = 3000;
export const DEAFENED_TEXT = 'Включите наушники, чтобы играть звуки';
export const CONNECTION_CHANGED_TEXT = 'Голосовое подключение изменилось. Дождитесь соединения или войдите в канал заново.';
export const PREVIEW_FAILED_TEXT = 'Не удалось воспроизвести звук. Проверьте устройство вывода и разрешение на звук.';
export const DOWNLOAD_FAILED_TEXT = 'Не удалось скачать звук — проверьте связь и попробуйте ещё раз.';

/** What the panel says after auditioning: nothing when it sounds, else whether the sound or the device failed. */
export const previewText = (result: PreviewResult): string | null => (result === 'играет' ? null : result === 'не скачался' ? DOWNLOAD_FAILED_TEXT : PREVIEW_FAILED_TEXT);

export interface CallView {
  channelId: string | null;
  guildId: string | null;
  connected: boolean;
  deafened: boolean;
}

export const cooldownText = (leftMs: number): string => текстОтказаПоЧастоте({ retryAfterMs: leftMs });
/** The pause after a sound that went out: what comes next, not a refusal. */
export const pauseText = (leftMs: number): string => `Звук отправлен. Следующий — ${waitPhrase(leftMs)}.`;

/** The panel's status line: the pause after a play, the refusal once a press came too soon or the service refused. */
export const statusLine = (leftMs: number, message: string | null): string | null => (leftMs > 0 ? (message === null ? pauseText(leftMs) : cooldownText(leftMs)) : message);

let inFlight = false;
/** One play request at a time; a second call meanwhile gets the stale reply. */
async function requestPlay(tile: Tile, guildId: string | null): Promise<RequestOutcome> {
  if (inFlight) return STALE_REPLY;
  inFlight = true;
  try {
    const body = tile.guildId !== null && tile.guildId !== guildId ? { soundId: tile.soundId, sourceGuildId: tile.guildId } : { soundId: tile.soundId };
    return await запрос('/api/voice/soundboard/play', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  } finally {
    inFlight = false;
  }
}

function refusalText(outcome: RequestOutcome): string {
  const body = outcome.отказ;
  return текстОграничения(body) ?? текстКодаОтказа(body) ?? (outcome.status === 0 ? 'Нет связи с сервером. Проверьте соединение и попробуйте снова.' : `Сервер ответил отказом (${outcome.status}).`);
}

/** Plays a tile in the room; answers the text to show, or null when the play went out. */
export async function playFromPanel(tile: Tile, openedFor: string | null, call: () => CallView, now = Date.now()): Promise<string | null> {
  const view = call();
  if (view.deafened) return DEAFENED_TEXT;
  if (tile.lockReason) return tile.lockReason;
  if (!view.connected || view.channelId === null || view.channelId !== openedFor) return CONNECTION_CHANGED_TEXT;
  const until = useSoundSets.getState().остываниеДо;
  if (until > now) return cooldownText(until - now);
  остыть(COOLDOWN_MS);
  const outcome = await requestPlay(tile, view.guildId);
  if (outcome.ok) return null;
  if (outcome.status === 429) {
    const wait = ждатьМс(outcome.отказ) || outcome.ждатьМс || COOLDOWN_MS;
    остыть(wait);
    return текстОтказаПоЧастоте({ ...(outcome.отказ ?? {}), retryAfterMs: wait });
  }
  остыть(0);
  return outcome === STALE_REPLY ? null : refusalText(outcome);
}
