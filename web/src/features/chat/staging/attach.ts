// From chosen, pasted or dropped files to staged attachments: the add decision, one tile per file,
// and the tiles uploaded one after another. A tile whose message was sent meanwhile reports to that
// message instead; an upload nobody wants any more is handed back to the service.
import * as store from '../../../store';
import { КАРТИНКА_ПРЕДЕЛ_МБ, type Message } from '../../../store';
import { parseImageTransform } from '../../../shared/messages';
import { pictureCodec } from '../images/imageCodec';
import { prepareImage, type PrepareOutcome } from '../images/prepareImage';
import { cutNote, decideAdd, filesLabel, FULL_TEXT, REFUSAL_LINES } from './addDecision';

export interface Tile {
  ключ: string;
  имя: string;
  kind: 'image' | 'file';
  показ: string | null;
}

export interface AttachContext {
  channelId: string;
  readOnly: boolean;
  timedOut: boolean;
  mayAttach: boolean;
  limit: number;
  /** Same sign-in, the channel still shown, its rights unchanged. */
  isCurrent: () => boolean;
  prepare?: (file: File, alive: () => boolean, maxBytes: number) => Promise<PrepareOutcome>;
}

const UNREADABLE = 'файл не читается: его удалили или переместили после копирования.';
const PREPARE_TEXTS: Record<string, string> = {
  busy: 'Подготовка изображения уже идёт. Дождитесь её завершения.',
  unsupported: 'Не удалось подготовить изображение. Подойдут PNG, JPEG, GIF и WebP в пределах размера загрузки.',
  'preview-limit': 'Статичное превью превышает предел размера. Само вложение сохранено.',
};

const state = () => store.useApp.getState();

export const fileCeilingMb = () => store.myCeilingNow('мегабайт на файл');

/** The ceiling of attachments in one message for the signed-in user. */
export const attachmentLimit = () => store.myCeilingNow('вложений в сообщении');

const tilesOf = (channelId: string) => (state().едущие[channelId] ?? []) as Tile[];
const newKey = (prefix = 'едет-') => `${prefix}${Date.now()}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;

function replaceTile(channelId: string, key: string, change: (tile: Tile) => Tile | null): void {
  const tiles = tilesOf(channelId);
  if (!tiles.some((tile) => tile.ключ === key)) return;
  store.setInTransit(
    channelId,
    tiles.flatMap((tile) => {
      if (tile.ключ !== key) return [tile];
      const next = change(tile);
      return next ? [next] : [];
    }),
  );
}

const defaultPrepare = (file: File, alive: () => boolean, maxBytes: number) => prepareImage(file, alive, { maxBytes }, pictureCodec());

export async function readable(file: Blob): Promise<boolean> {
  try {
    await file.slice(0, 1).arrayBuffer();
    return true;
  } catch {
    return false;
  }
}

type Outcome = { вложение: Record<string, unknown>; preview: string | null } | { причина: string; code: string };

async function uploadOne(context: AttachContext, tile: Tile, file: File, signal: AbortSignal): Promise<Outcome> {
  if (!(await readable(file))) return { причина: UNREADABLE, code: 'unreadable' };
  let upload: File = file;
  let editToken: string | undefined;
  let preview: string | null = null;
  if (tile.kind === 'image') {
    const maxBytes = Math.min(fileCeilingMb(), КАРТИНКА_ПРЕДЕЛ_МБ) * 1024 * 1024;
    const prepared = await (context.prepare ?? defaultPrepare)(file, context.isCurrent, maxBytes);
    if (prepared === null) return { причина: 'Подготовка изображения прервана. Файл не прикреплён.', code: 'editor-cancelled' };
    if (typeof prepared === 'string') return { причина: PREPARE_TEXTS[prepared], code: prepared };
    upload = prepared.original;
    preview = typeof URL.createObjectURL === 'function' ? URL.createObjectURL(prepared.poster) : null;
    const shown = preview;
    replaceTile(context.channelId, tile.ключ, (current) => ({ ...current, показ: shown }));
    editToken = (prepared as { editToken?: string }).editToken;
  }
  try {
    const isCurrent = context.isCurrent;
    const answer =
      tile.kind === 'image'
        ? await store.uploadImage(upload, 'сообщение', editToken ? (parseImageTransform(editToken) ?? undefined) : undefined, isCurrent, signal)
        : await store.uploadFile(upload, isCurrent, signal);
    if (store.isUploadFail(answer)) return { причина: store.uploadRefusalText(answer, tile.kind === 'file'), code: answer.uploadFail };
    if (typeof answer.url !== 'string' || answer.url === '') return { причина: 'Сервер ответил пустотой — попробуйте ещё раз.', code: 'empty' };
    return { вложение: answer, preview };
  } catch {
    if (preview) URL.revokeObjectURL(preview);
    return { причина: 'Не удалось прочитать файл — возможно, его убрали.', code: 'unreadable' };
  }
}

/** One tile, from its file to a staged attachment, a queued message's file or an error line. */
export async function uploadTile(context: AttachContext, tile: Tile, file: File): Promise<void> {
  const { channelId } = context;
  const key = tile.ключ;
  if (store.плиткаСнята(key)) {
    store.забытьСнятуюПлитку(key);
    store.забытьФайлПлитки(key);
    return replaceTile(channelId, key, () => null);
  }
  if (!context.mayAttach || context.readOnly || context.timedOut || state().uploading[channelId] || !context.isCurrent()) {
    return replaceTile(channelId, key, () => null);
  }
  store.setUploading(channelId, true);
  store.плиткаПошла(key);
  const controller = new AbortController();
  let kept: string | null = null;
  let preview: string | null = null;
  try {
    store.зарегистрироватьОтменуЗагрузки(key, controller);
    const outcome = await uploadOne(context, tile, file, controller.signal);
    if ('вложение' in outcome) {
      preview = outcome.preview;
      const owner = store.владелецПлитки(key);
      const url = outcome.вложение.url as string;
      if (store.плиткаСнята(key) || (!owner && !context.isCurrent())) {
        store.вернутьВложение(outcome.вложение as { url: string });
      } else if (owner) {
        store.плиткаДоехала(key, { вложение: outcome.вложение });
      } else {
        if (preview) {
          store.запомнитьПоказ(channelId, url, preview);
          kept = preview;
        }
        const staged = state().staged[channelId] ?? [];
        store.setStaged(channelId, [...staged, outcome.вложение].slice(0, context.limit));
        store.отметитьДоехавшее(channelId);
        const trimmed = store.cutNoticeText(outcome.вложение, 'attachment');
        if (trimmed) store.дописатьОшибкуЗагрузки(channelId, `«${tile.имя}» — ${trimmed}`);
      }
      store.забытьФайлПлитки(key);
    } else if (store.владелецПлитки(key)) {
      store.плиткаДоехала(key, { причина: outcome.причина, повторяемо: store.retryableFailure(outcome.code) });
    } else if (!store.плиткаСнята(key) && outcome.code !== 'cancelled') {
      store.дописатьОшибкуЗагрузки(channelId, `«${tile.имя}» — ${outcome.причина}`);
      store.забытьФайлПлитки(key);
    }
  } finally {
    const shown = tilesOf(channelId).find((item) => item.ключ === key)?.показ;
    for (const url of [preview, shown]) if (url && url !== kept) URL.revokeObjectURL(url);
    replaceTile(channelId, key, () => null);
    store.setUploading(channelId, false);
    store.forgetUploadAbort(key);
  }
}

/** Adds files to the channel's message: refusals and cut notes become lines of the error box. */
/** Channels whose staged list has an attachment being edited; nothing is added meanwhile. */
const editingIn = new Set<string>();
export function markStagedEdit(channelId: string, editing: boolean): void {
  if (editing) editingIn.add(channelId);
  else editingIn.delete(channelId);
}

export async function attachFiles(context: AttachContext, files: readonly File[]): Promise<void> {
  const { channelId, limit } = context;
  if (editingIn.has(channelId)) return store.дописатьОшибкуЗагрузки(channelId, '«Файлы» — Сначала завершите правку вложения.');
  const label = filesLabel(files);
  const decision = decideAdd({
    readOnly: context.readOnly,
    timedOut: context.timedOut,
    mayAttach: context.mayAttach,
    uploading: Boolean(state().uploading[channelId]) || tilesOf(channelId).length > 0,
    staged: (state().staged[channelId] ?? []).length,
    limit,
    files: files.length,
  });
  if (!decision.ok && decision.why !== 'полно') return store.дописатьОшибкуЗагрузки(channelId, `«${label}» — ${REFUSAL_LINES[decision.why]}`);
  store.очиститьОшибкиЗагрузки(channelId);
  if (!decision.ok) return store.дописатьОшибкуЗагрузки(channelId, FULL_TEXT(limit));
  const taken = files.slice(0, decision.влезет);
  const tiles: Tile[] = taken.map((file) => ({ ключ: newKey(), имя: file.name || 'файл', kind: file.type.startsWith('image/') ? 'image' : 'file', показ: null }));
  tiles.forEach((tile, i) => store.запомнитьФайлПлитки(tile.ключ, taken[i]));
  store.setInTransit(channelId, [...tilesOf(channelId), ...tiles]);
  if (taken.length < files.length) store.дописатьОшибкуЗагрузки(channelId, cutNote(taken.length, limit));
  for (let i = 0; i < tiles.length; i += 1) await uploadTile(context, tiles[i], taken[i]);
}

/**
 * Sends the composer's message while its files are still on their way: the message waits in the
 * feed with its tiles, the composer is emptied. The nonce of the queued message, or null.
 */
export function sendWithUploads(channelId: string, content: string, replyTo: Message | null = null, mentions: string[] = []): string | null {
  const tiles = tilesOf(channelId);
  if (tiles.length === 0) return null;
  const nonce = store.поставитьСЗагрузкой({
    channelId,
    content,
    упоминания: mentions,
    плитки: tiles,
    едетКлюч: state().uploading[channelId] ? tiles[0].ключ : undefined,
    готовые: state().staged[channelId] ?? [],
    ответНа: replyTo,
  });
  if (nonce === null) return null;
  store.setInTransit(channelId, []);
  store.setStaged(channelId, []);
  store.setDraft(channelId, '');
  return nonce;
}

/** Uploads the retryable failed files of a queued message again, one after another. */
export async function retryQueuedFiles(context: AttachContext, nonce: string): Promise<void> {
  for (const again of store.повторитьПлитки(context.channelId, nonce)) {
    const file = again.файл instanceof File ? again.файл : new File([again.файл], 'файл');
    const kind = file.type.startsWith('image/') ? 'image' : 'file';
    await uploadTile(context, { ключ: again.ключ, имя: file.name, kind, показ: again.показ }, file);
  }
}

export const voiceTileKey = () => newKey('голос-');

// The composer of each channel leaves its attach context here, so a queued message's row can retry
// its files under the same rules.
const composerContexts = new Map<string, AttachContext>();

export function keepAttachContext(context: AttachContext): () => void {
  composerContexts.set(context.channelId, context);
  return () => {
    if (composerContexts.get(context.channelId) === context) composerContexts.delete(context.channelId);
  };
}

export function retryQueuedUploads(row: Message): void {
  const context = composerContexts.get(row.channelId);
  if (context) void retryQueuedFiles(context, row.id.slice(row.id.indexOf('-') + 1));
}

/** A recorded voice note: a message of its own with the note as its one file, uploaded in turn. */
export async function sendVoiceNote(context: AttachContext, file: File, label: string, mark: { duration: number; waveform: string; current: () => boolean }): Promise<void> {
  store.markVoiceMessage(file, mark);
  const tile: Tile = { ключ: voiceTileKey(), имя: label, kind: 'file', показ: null };
  store.запомнитьФайлПлитки(tile.ключ, file);
  const nonce = store.поставитьСЗагрузкой({ channelId: context.channelId, content: '', упоминания: [], плитки: [tile], готовые: [], ответНа: null });
  if (nonce === null) return;
  // One upload at a time in a channel: the note waits for the one running.
  while (state().uploading[context.channelId]) {
    await new Promise<void>((resolve) => {
      const stopWatch = store.useApp.subscribe((now) => {
        if (!now.uploading[context.channelId]) {
          stopWatch();
          resolve();
        }
      });
    });
  }
  await uploadTile(context, tile, file);
}
