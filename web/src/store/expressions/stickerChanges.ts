// Changes of a server's stickers and the upload of a sticker picture, with the texts their dialogs
// show. A change that went through makes both sticker sets reload; a creation or an edit counts as
// done only when its answer holds a valid sticker of that server (and, for an edit, of that id).
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import type { ImageCrop } from '../../shared/messages';
import { guildStickerSchema, stickerMetaSchema, stickerPathSchema } from '../../shared/wire/bots';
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

type Confirmation = (answer: unknown) => boolean;
const UNCLEAR = { ok: false, status: 200, отказ: null, ждатьМс: 0 } as const;

/** The answer's sticker belongs to the server and, when an id is given, is that sticker. */
const stickerAnswer =
  (guild: string, id?: string): Confirmation =>
  (answer) => {
    const parsed = guildStickerSchema.safeParse((answer as { sticker?: unknown } | null)?.sticker);
    return parsed.success && parsed.data.guildId === guild && (id === undefined || parsed.data.id === id);
  };

async function edit(guild: string, path: string, init: RequestInit, confirms: Confirmation | 'gone-is-done' | null = null): Promise<StickerChangeResult> {
  const owner = captureSessionOwner();
  const outcome = await запрос(path, init);
  const done = outcome.ok || (confirms === 'gone-is-done' && outcome.status === 404 && outcome.отказ?.error === 'not-found');
  if (!done) return { ok: false, текст: failureText(outcome) };
  if (outcome.ok && typeof confirms === 'function' && !confirms(await outcome.json().catch(() => null))) return { ok: false, текст: текстНеСохранилось(UNCLEAR) };
  if (owner()) useStickerLibraries.getState().changed(guild);
  return { ok: true };
}

export function createSticker(guild: string, fields: StickerFields & { url: string }): Promise<StickerChangeResult> {
  const meta = stickerMetaSchema.safeParse(fields);
  if (!meta.success) return Promise.resolve({ ok: false, текст: firstIssue(meta.error) });
  if (!stickerPathSchema.safeParse(fields.url).success) return Promise.resolve({ ok: false, текст: uploadRefusalText({ uploadFail: 'not-image' }, false) });
  return edit(guild, `${base(guild)}/stickers`, json('POST', { ...meta.data, url: fields.url }), stickerAnswer(guild));
}

/** Only the fields given change; each is checked by the same rules as at creation, a new picture by its path. */
export function editSticker(guild: string, id: string, fields: StickerFields & { url?: string }): Promise<StickerChangeResult> {
  const patch: Record<string, string> = {};
  if (fields.url !== undefined) {
    if (!stickerPathSchema.safeParse(fields.url).success) return Promise.resolve({ ok: false, текст: uploadRefusalText({ uploadFail: 'not-image' }, false) });
    patch.url = fields.url;
  }
  for (const key of ['name', 'description', 'tags', 'emoji'] as const) {
    if (fields[key] === undefined) continue;
    const checked = stickerMetaSchema.shape[key].safeParse(fields[key]);
    if (!checked.success) return Promise.resolve({ ok: false, текст: firstIssue(checked.error) });
    patch[key] = checked.data;
  }
  return edit(guild, `${base(guild)}/stickers/${encodeURIComponent(id)}`, json('PATCH', patch), stickerAnswer(guild, id));
}

/** A sticker that is already gone counts as deleted. */
export function deleteSticker(guild: string, id: string): Promise<StickerChangeResult> {
  return edit(guild, `${base(guild)}/stickers/${encodeURIComponent(id)}`, { method: 'DELETE' }, 'gone-is-done');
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
