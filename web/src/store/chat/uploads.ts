// Files reach the service before the message that carries them. Failures are returned as values
// with a code; the composer turns them into words.
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { мойПотолок, потолок } from '../../shared/ceilings';
import { уровеньСЛьготой } from '../../shared/personLevel';
import { serverNow } from '../../services/api/serverClock';
import { encodeImageTransform, parseImageTransform, type ImageCrop } from '../../shared/messages';
import { ATTACHMENT_FILE_PATH, обложкаВложения, медиаПоИмени } from '../../shared/attachments';
import { снятьМетаданные } from '../../shared/mediaMeta';
import { текстОтказаАнимации, текстСрезаннойАнимации } from '../../services/refusals/communityRefusalTexts';
import type { Refusal } from '../../services/refusals/refusalTexts';
import { текстОтказаПоЧастоте, uploadQuotaRefusalText } from '../../services/refusals/refusalTexts';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { setChat } from './setChat';
import { ownEntry } from '../core/keyed';

export interface UploadFail {
  uploadFail: string;
  status?: number;
  тело?: Record<string, unknown> | null;
}
export type UploadResult = Record<string, unknown> | UploadFail;
export const КАРТИНКА_ПРЕДЕЛ_МБ = 40;
export const isUploadFail = (value: unknown): value is UploadFail =>
  value !== null && typeof value === 'object' && typeof (value as UploadFail).uploadFail === 'string';

const PURPOSE_PATH: Record<string, string> = {
  сообщение: '/api/upload',
  эмодзи: '/api/upload?для=эмодзи',
  лицо: '/api/upload?для=лицо',
  витрина: '/api/upload?для=витрина',
  стикер: '/api/upload?для=стикер',
};
const STORED_PICTURE = /^\/m\/[0-9a-f]{32}\.webp(?:\?.*)?$/;
const META_LIMIT_MS = 5000;

interface VoiceMark {
  duration: number;
  waveform?: string;
  current?: () => boolean;
}
const voiceMarks = new WeakMap<Blob, VoiceMark>();
export const markVoiceMessage = (file: Blob, mark: VoiceMark): void => void voiceMarks.set(file, mark);

async function post(path: string, file: Blob, isCurrent: () => boolean, signal?: AbortSignal): Promise<UploadResult> {
  if (!isCurrent()) return { uploadFail: 'session-changed', status: 401 };
  if (signal?.aborted) return { uploadFail: 'cancelled', status: 0 };
  const form = new FormData();
  form.append('file', file);
  const outcome = await запрос(path, { method: 'POST', body: form, signal });
  if (!isCurrent()) return { uploadFail: 'session-changed', status: 401 };
  if (!outcome.ok) {
    if (outcome.status === 0) return { uploadFail: signal?.aborted ? 'cancelled' : 'network', status: 0 };
    const body = outcome.отказ;
    const code = typeof body?.error === 'string' ? body.error : outcome.status === 429 ? 'too-often' : 'unknown';
    return { uploadFail: code, status: outcome.status, тело: body };
  }
  const answer = await outcome.json();
  if (answer === null || typeof answer !== 'object' || Array.isArray(answer) || 'uploadFail' in answer) return { uploadFail: 'unknown', status: outcome.status };
  return answer as Record<string, unknown>;
}

export function uploadImage(file: Blob, purpose = 'сообщение', transform?: ImageCrop, isCurrent = captureSessionOwner(), signal?: AbortSignal): Promise<UploadResult> {
  let path = PURPOSE_PATH[purpose] ?? PURPOSE_PATH.сообщение;
  if (transform) {
    const encoded = encodeImageTransform(transform);
    if (!encoded || !parseImageTransform(encoded)) return Promise.resolve({ uploadFail: 'invalid-transform', status: 400 });
    path += `${path.includes('?') ? '&' : '?'}edit=${encodeURIComponent(encoded)}`;
  }
  return post(path, file, isCurrent, signal);
}

export async function uploadFile(file: Blob, isCurrent = captureSessionOwner(), signal?: AbortSignal): Promise<UploadResult> {
  const mark = voiceMarks.get(file);
  const check = mark?.current ? () => isCurrent() && mark.current!() : isCurrent;
  // Duration and poster are read while the file travels; the upload waits for them before it answers.
  const media = !mark && file instanceof File && медиаПоИмени(file.name) !== null;
  const reading = media ? снятьМетаданные(file as File, META_LIMIT_MS, check).catch(() => null) : Promise.resolve(null);
  const result = await post('/api/upload/file', file, check, signal);
  const meta = await reading;
  if (isUploadFail(result)) return result;
  if (typeof result.url !== 'string') return { uploadFail: 'empty' };
  if (mark) return { ...result, voice: true, duration: mark.duration, ...(mark.waveform ? { waveform: mark.waveform } : {}) };
  if (!meta) return result;
  const answer = meta.duration !== undefined ? { ...result, duration: meta.duration } : result;
  if (!meta.кадр || !meta.width || !meta.height) return answer;
  const poster = new File([meta.кадр], `poster.${meta.кадр.type === 'image/webp' ? 'webp' : 'jpg'}`, { type: meta.кадр.type });
  const cover = await uploadImage(poster, 'сообщение', undefined, check, signal);
  if (!check()) return { uploadFail: 'session-changed', status: 401 };
  if (isUploadFail(cover) || typeof cover.url !== 'string' || !STORED_PICTURE.test(cover.url)) return answer;
  return {
    ...answer,
    thumbUrl: cover.url,
    width: meta.width,
    height: meta.height,
    ...(cover.показ !== undefined ? { показ: cover.показ } : {}),
    ...(cover.показМини !== undefined ? { показМини: cover.показМини } : {}),
  };
}

/** What an animation lost when the service cut it down (in an answer or a refusal body), or null. */
export function cutNoticeText(answer: unknown, where: 'attachment' | 'emoji'): string | null {
  const record = answer as { срезано?: unknown; тело?: { срезано?: unknown } | null } | null;
  const cut = record?.срезано ?? record?.тело?.срезано;
  return cut !== null && typeof cut === 'object' ? текстСрезаннойАнимации(cut as Refusal, where) : null;
}

/** Hands back a stored picture or file that no message uses. */
export function вернутьЗагрузку(url: string, keepalive = false): void {
  if (!STORED_PICTURE.test(url) && !ATTACHMENT_FILE_PATH.test(url)) return;
  const bare = url.split('?')[0];
  void запрос('/api/upload/release', { method: 'POST', body: JSON.stringify({ url: bare }), keepalive });
}

export function вернутьВложение(attachment: { url: string; thumbUrl?: string }, keepalive = false): void {
  вернутьЗагрузку(attachment.url, keepalive);
  const cover = обложкаВложения(attachment);
  if (cover) вернутьЗагрузку(cover, keepalive);
}

const FIXED_TEXTS: Record<string, string> = {
  'not-allowed': 'Такой файл мы не принимаем. Можно документы, таблицы, архивы, звук и видео — исполняемые нет.',
  'empty-name': 'У файла пустое имя — переименуйте его и попробуйте ещё раз.',
  'disk-full': 'На сервере закончилось место. Это не про ваш файл — попробуйте позже.',
  'not-image': 'Это не картинка. Подойдут PNG, JPEG, GIF и WebP.',
  'invalid-transform': 'Область обрезки некорректна. Откройте редактор заново.',
  'decode-failed': 'Файл повреждён — открыть его как картинку не удалось.',
  'too-slow': 'Картинку не удалось разобрать за отведённое время. Уменьшите её или сохраните в JPEG.',
  'quota-exceeded': 'Место под вложения закончилось. Удаление старых сообщений его не вернёт — напишите в поддержку.',
  busy: 'Сервер сейчас занят обработкой картинок. Попробуйте через несколько секунд.',
  'too-often': 'Слишком часто. Подождите минуту.',
  'no file': 'Файл не выбран.',
  network: 'Нет связи с сервером. Проверьте интернет и попробуйте снова.',
};

export function uploadRefusalText(fail: UploadFail, isFile: boolean): string {
  const body = fail.тело ?? null;
  switch (fail.uploadFail) {
    case 'too-fast':
      return текстОтказаПоЧастоте(body);
    case 'animation-too-large':
      return текстОтказаАнимации(body);
    case 'daily-upload-quota':
    case 'daily-upload-too-large':
      return uploadQuotaRefusalText({ ...body, error: fail.uploadFail });
    case 'too-large': {
      const user = me();
      const personal = user?.ceilings as Record<string, unknown> | undefined;
      const limit = мойПотолок('мегабайт на файл', уровеньСЛьготой(user?.level, user?.levelUntil, serverNow()), personal);
      if (!isFile) return `Картинка слишком тяжёлая — до ${Math.min(limit, КАРТИНКА_ПРЕДЕЛ_МБ)} МБ. Уменьшите её и попробуйте снова.`;
      const paid = потолок('мегабайт на файл', 'подписка');
      const extra = personal?.['мегабайт на файл'] === undefined && paid > limit ? ` С подпиской — до ${paid} МБ.` : '';
      return `Файл слишком тяжёлый — до ${limit} МБ.${extra}`;
    }
    default:
      return FIXED_TEXTS[fail.uploadFail] ?? (isFile ? 'Не получилось отправить файл — попробуйте ещё раз.' : 'Не получилось загрузить картинку — попробуйте ещё раз.');
  }
}

// Per-channel composer upload state.
export function setUploading(channelId: string, on: boolean): void {
  setChat((state) => {
    const uploading = { ...state.uploading };
    if (on) uploading[channelId] = true;
    else delete uploading[channelId];
    return { uploading };
  });
}

export function setInTransit(channelId: string, files: unknown[]): void {
  setChat((state) => {
    const едущие = { ...state.едущие };
    const очередьВсего = { ...state.очередьВсего };
    const очередьДоехало = { ...state.очередьДоехало };
    if (files.length === 0) {
      delete едущие[channelId];
      delete очередьВсего[channelId];
      delete очередьДоехало[channelId];
    } else {
      const before = state.едущие[channelId]?.length ?? 0;
      if (очередьВсего[channelId] === undefined) {
        очередьВсего[channelId] = files.length;
        очередьДоехало[channelId] = 0;
      } else if (files.length > before) очередьВсего[channelId] += files.length - before;
      едущие[channelId] = files;
    }
    return { едущие, очередьВсего, очередьДоехало };
  });
}

export function отметитьДоехавшее(channelId: string): void {
  setChat((state) =>
    state.очередьВсего[channelId] === undefined ? {} : { очередьДоехало: { ...state.очередьДоехало, [channelId]: (state.очередьДоехало[channelId] ?? 0) + 1 } },
  );
}

export function дописатьОшибкуЗагрузки(channelId: string, line: string): void {
  setChat((state) => ({ ошибкиЗагрузки: { ...state.ошибкиЗагрузки, [channelId]: state.ошибкиЗагрузки[channelId] ? `${state.ошибкиЗагрузки[channelId]}\n${line}` : line } }));
}

export function очиститьОшибкиЗагрузки(channelId: string): void {
  setChat((state) => {
    const ошибкиЗагрузки = { ...state.ошибкиЗагрузки };
    delete ошибкиЗагрузки[channelId];
    return { ошибкиЗагрузки };
  });
}

/** Replaces an attachment's preview URL, revoking the one it had. */
export function запомнитьПоказ(channelId: string, key: string, url: string): void {
  const old = app().показыВложений[channelId]?.[key];
  if (old && old !== url) URL.revokeObjectURL(old);
  setChat((state) => ({ показыВложений: { ...state.показыВложений, [channelId]: { ...state.показыВложений[channelId], [key]: url } } }));
}

/** Keeps the previews of the listed attachments and revokes the rest. */
export function почиститьПоказы(channelId: string, keysToKeep: Iterable<string>): void {
  const kept = new Set(keysToKeep);
  const known = app().показыВложений[channelId];
  if (!known) return;
  const next: Record<string, string> = {};
  for (const [key, url] of Object.entries(known)) {
    if (kept.has(key)) next[key] = url;
    else URL.revokeObjectURL(url);
  }
  setChat((state) => {
    const показыВложений = { ...state.показыВложений };
    if (Object.keys(next).length > 0) показыВложений[channelId] = next;
    else delete показыВложений[channelId];
    return { показыВложений };
  });
}

function restoreAttached(keepalive: boolean): void {
  for (const list of Object.values(app().staged)) {
    for (const attachment of list) if (typeof attachment.url === 'string') вернутьВложение(attachment as { url: string; thumbUrl?: string }, keepalive);
  }
}

/** Sign-out: every preview is revoked and every staged attachment handed back. */
export function resetUploads(): void {
  for (const previews of Object.values(app().показыВложений)) for (const url of Object.values(previews)) URL.revokeObjectURL(url);
  restoreAttached(false);
}

// A page that is really left (not kept in the back-forward cache) hands its staged uploads back.
if (typeof window !== 'undefined') {
  window.addEventListener('pagehide', (event) => {
    if (!event.persisted) restoreAttached(true);
  });
}

/** The composer state of a channel that went away: previews revoked, staged uploads handed back. */
export function clearComposerState(channelId: string): void {
  setChat((state) => {
    for (const url of Object.values(ownEntry(state.показыВложений, channelId) ?? {})) URL.revokeObjectURL(url);
    for (const attachment of ownEntry(state.staged, channelId) ?? []) if (typeof attachment.url === 'string') вернутьВложение(attachment as { url: string });
    const drop = <T,>(map: Record<string, T>) => {
      const copy = { ...map };
      delete copy[channelId];
      return copy;
    };
    return {
      staged: drop(state.staged),
      едущие: drop(state.едущие),
      очередьВсего: drop(state.очередьВсего),
      очередьДоехало: drop(state.очередьДоехало),
      показыВложений: drop(state.показыВложений),
      ошибкиЗагрузки: drop(state.ошибкиЗагрузки),
      uploading: drop(state.uploading),
      снятыеКаналы: [channelId, ...state.снятыеКаналы.filter((id) => id !== channelId)].slice(0, 50),
    };
  });
}
