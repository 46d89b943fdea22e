// Changes of a server's stickers and the upload of a sticker picture, with the texts their dialogs
// show. A change that went through makes both sticker sets reload.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import type { ImageCrop } from '../../shared/messages';
import { stickerMetaSchema, stickerPathSchema } from '../../shared/wire/bots';
import { текстНеСохранилось, текстФайлаСтикера } from '../../services/refusals/refusalTexts';
import { useStickerLibraries } from './stickerLibraries';
import { isUploadFail, uploadImage, uploadRefusalText } from '../chat';

export type StickerChangeResult = { ok: true } | { ok: false; текст: string };
type StickerFields = Partial<Record<'name' | 'description' | 'tags' | 'emoji', string>>;

const json = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const base = (guild: string) => `/api/guilds/${encodeURIComponent(guild)}`;
const firstIssue = (error: { issues: { message: string }[] }) => error.issues[0].message;

/** No answer, a timeout or a server failure cannot tell whether the change went through. */
function failureText(outcome: RequestOutcome): string {
  const unknown = outcome.status === 0 || outcome.status === 408 || outcome.status >= 500;
  return текстНеСохранилось(unknown ? { status: 0, отказ: null, ждатьМс: 0, почему: outcome.почему } : outcome);
}

async function edit(guild: string, path: string, init: RequestInit, goneIsDone = false): Promise<StickerChangeResult> {
  const owner = captureSessionOwner();
  const outcome = await запрос(path, init);
  const done = outcome.ok || (goneIsDone && outcome.status === 404 && outcome.отказ?.error === 'not-found');
  if (!done) return { ok: false, текст: failureText(outcome) };
  if (owner()) useStickerLibraries.getState().changed(guild);
  return { ok: true };
}

export function createSticker(guild: string, fields: StickerFields & { url: string }): Promise<StickerChangeResult> {
  const meta = stickerMetaSchema.safeParse(fields);
  if (!meta.success) return Promise.resolve({ ok: false, текст: firstIssue(meta.error) });
  if (!stickerPathSchema.safeParse(fields.url).success) return Promise.resolve({ ok: false, текст: uploadRefusalText({ uploadFail: 'not-image' }, false) });
  return edit(guild, `${base(guild)}/stickers`, json('POST', { ...meta.data, url: fields.url }));
}

/** Only the fields given change; each is checked by the same rules as at creation. */
export function editSticker(guild: string, id: string, fields: StickerFields): Promise<StickerChangeResult> {
  const patch: Record<string, string> = {};
  for (const key of ['name', 'description', 'tags', 'emoji'] as const) {
    if (fields[key] === undefined) continue;
    const checked = stickerMetaSchema.shape[key].safeParse(fields[key]);
    if (!checked.success) return Promise.resolve({ ok: false, текст: firstIssue(checked.error) });
    patch[key] = checked.data;
  }
  return edit(guild, `${base(guild)}/stickers/${encodeURIComponent(id)}`, json('PATCH', patch));
}

/** A sticker that is already gone counts as deleted. */
export function deleteSticker(guild: string, id: string): Promise<StickerChangeResult> {
  return edit(guild, `${base(guild)}/stickers/${encodeURIComponent(id)}`, { method: 'DELETE' }, true);
}

export function enableStickers(guild: string, enabled: boolean): Promise<StickerChangeResult> {
  return edit(guild, `${base(guild)}/stickers-settings`, json('PATCH', { enabled }));
}

export async function uploadStickerImage(file: Blob, transform?: ImageCrop): Promise<{ ok: true; url: string } | { ok: false; текст: string }> {
  const result = await uploadImage(file, 'стикер', transform);
  if (isUploadFail(result)) {
    return { ok: false, текст: result.uploadFail === 'sticker-invalid' ? текстФайлаСтикера(result.тело) : uploadRefusalText(result, false) };
  }
  if (typeof result.url === 'string' && stickerPathSchema.safeParse(result.url).success) return { ok: true, url: result.url };
  return { ok: false, текст: uploadRefusalText({ uploadFail: 'empty' }, false) };
}
