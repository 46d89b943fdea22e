// The call's sound lost by the native engine: the service hears that the page takes over, the page
// gets its own microphone back, and the user is told what happened.
import { запрос } from '../../services/api/apiClient';
import { текстОтказаНативногоЗвука, ТЕКСТ_НАТИВ_СТАРЫЙ_СОБЕСЕДНИК } from '../../services/refusals/mediaRefusalTexts';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';
import { serviceToast } from '../view';
import { currentRoom, voiceSeq } from './currentRoom';
import { leave } from './leave';
import { NATIVE_CONNECT_LIMIT_MS } from './nativeJoin';
import type { CallKind } from './state';
import { subscribeVoice, voice } from './voiceCell';

const TITLE = 'Голосовой канал';
const RETRY_DELAYS_MS = [1000, 2000, 4000];
const LISTEN_ONLY_TEXT = 'Звук через приложение отвалился. В этом канале говорить нельзя — вы слушаете через браузер.';
const recoveryFailedText = (why: string) => `Не удалось вернуть микрофон странице (${why}). Выйдите из канала и войдите снова.`;

export const fallbackPath = (channelId: string, kind: CallKind): string =>
  `/api/${kind === 'dm' ? 'dms' : 'channels'}/${encodeURIComponent(channelId)}/voice-native-fallback`;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Tells the service; answers whether the page may speak, or why the request failed. */
async function announceFallback(channelId: string, kind: CallKind): Promise<{ canSpeak: boolean } | { why: string }> {
  try {
    await loadWireValidation();
    for (let attempt = 0; ; attempt += 1) {
      const outcome = await запрос(fallbackPath(channelId, kind), { method: 'POST', body: '{}' });
      if (outcome.status === 503 && attempt < RETRY_DELAYS_MS.length) {
        await sleep(RETRY_DELAYS_MS[attempt]);
        continue;
      }
      if (!outcome.ok) return { why: `сервер ответил ${outcome.status}` };
      const reply = checkSafely('voiceNativeFallbackReplySchema', await outcome.json().catch(() => null));
      return reply.success ? (reply.data as { canSpeak: boolean }) : { why: 'сервер ответил непонятно' };
    }
  } catch (error) {
    return { why: error instanceof Error ? error.message : String(error) };
  }
}

/**
 * The service counts the user in the call once the page announced it, which follows the connect:
 * a sound lost while connecting is told after that, or not at all when the call ends first.
 */
function untilAnnounced(seq: number): Promise<boolean> {
  if (voice().connected) return Promise.resolve(true);
  return new Promise((resolve) => {
    const settle = (announced: boolean) => {
      stop();
      clearTimeout(timer);
      resolve(announced);
    };
    const stop = subscribeVoice((state) => {
      if (seq !== voiceSeq() || !state.channelId) settle(false);
      else if (state.connected) settle(true);
    });
    const timer = setTimeout(() => settle(voice().connected && seq === voiceSeq()), NATIVE_CONNECT_LIMIT_MS);
  });
}

export async function nativeSoundLost(seq: number, reason: string, fallBack: boolean, oldPeer: boolean): Promise<void> {
  const { channelId, kind } = voice();
  const room = currentRoom();
  if (!channelId || !kind || !room || seq !== voiceSeq()) return;
  if (!fallBack) {
    // Nothing will carry the sound: staying in the call would leave the user silent and deaf.
    void leave({ by: 'native' });
    serviceToast('native-voice:звонок', TITLE, `Звук через приложение отключился: ${reason}.`);
    return;
  }
  if (!(await untilAnnounced(seq)) || currentRoom() !== room) return;
  const answer = await announceFallback(channelId, kind);
  if (seq !== voiceSeq() || currentRoom() !== room) return;
  if ('why' in answer) {
    serviceToast('native-voice:откат', TITLE, recoveryFailedText(answer.why));
    return;
  }
  const back = await room.вернутьМикрофонПослеОтката(answer.canSpeak);
  if (seq !== voiceSeq() || currentRoom() !== room) return;
  if (!back && answer.canSpeak) {
    serviceToast('native-voice:откат', TITLE, recoveryFailedText('микрофон не вернулся'));
  } else if (!answer.canSpeak) {
    serviceToast('native-voice:звонок', TITLE, LISTEN_ONLY_TEXT);
  } else if (oldPeer) {
    serviceToast('native-voice:звонок', TITLE, ТЕКСТ_НАТИВ_СТАРЫЙ_СОБЕСЕДНИК, { тон: 'сведение' });
  } else {
    serviceToast('native-voice:звонок', TITLE, текстОтказаНативногоЗвука('звонок', reason));
  }
}
