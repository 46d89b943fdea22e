// What kind of media an attachment is, judged by its address, extension and type.
export type AttachmentKind = 'image' | 'video' | 'audio' | 'file';

export const МЕДИА: ReadonlyMap<string, { вид: 'video' | 'audio'; mimeType: string }> = new Map([
  ['mp4', { вид: 'video', mimeType: 'video/mp4' }],
  ['webm', { вид: 'video', mimeType: 'video/webm' }],
  ['mov', { вид: 'video', mimeType: 'video/quicktime' }],
  ['mkv', { вид: 'video', mimeType: 'video/x-matroska' }],
  ['mp3', { вид: 'audio', mimeType: 'audio/mpeg' }],
  ['wav', { вид: 'audio', mimeType: 'audio/wav' }],
  ['ogg', { вид: 'audio', mimeType: 'audio/ogg' }],
  ['opus', { вид: 'audio', mimeType: 'audio/ogg' }],
  ['flac', { вид: 'audio', mimeType: 'audio/flac' }],
  ['m4a', { вид: 'audio', mimeType: 'audio/mp4' }],
  ['aac', { вид: 'audio', mimeType: 'audio/aac' }],
]);

export const IMAGE_ATTACHMENT_EXTENSIONS: ReadonlySet<string> = new Set([
  'apng', 'avif', 'bmp', 'gif', 'ico', 'jpeg', 'jpg', 'png', 'svg', 'webp',
]);
export const ATTACHMENT_FILE_PATH = /^\/uploads\/[0-9a-f]{32}\.f\.([a-z0-9]{1,8})(?:\?.*)?$/;
export const ATTACHMENT_PATH_EXTENSION = /\.([A-Za-z0-9]{1,8})$/;
export const ПУТЬ_ПОКАЗА_МЕДИА = '/mf/';
const VIDEO_POSTER = /^\/m\/[0-9a-f]{32}\.webp$/;

// Where the service keeps what is posted: pictures under "/m/", files and older pictures under
// "/uploads/", with a signed query. Nothing else becomes a link or a source of an attachment.
// Each segment starts with a letter, digit, "_" or "-", so no "." or ".." segment leaves the folder.
const ATTACHMENT_PATH = /^\/(?:m|uploads)(?:\/[A-Za-z0-9_-][A-Za-z0-9._-]*)+(?:\?[^#]*)?$/;

/** An address of the service's own uploads, as a path on its origin. */
export function isUploadAddress(address: unknown): address is string {
  return typeof address === 'string' && ATTACHMENT_PATH.test(address);
}

/** What the page may show or save as an attachment: an upload of the service, or a picture the page made itself. */
export function isAttachmentSource(address: unknown): address is string {
  if (isUploadAddress(address)) return true;
  return typeof address === 'string' && typeof location !== 'undefined' && address.startsWith(`blob:${location.origin}/`);
}

export function адресБезПодписи(address: string): string {
  const at = address.indexOf('?');
  return at < 0 ? address : address.slice(0, at);
}

export function медиаФайла(address: string): { вид: 'video' | 'audio'; mimeType: string; имя: string; extension: string } | null {
  const match = ATTACHMENT_FILE_PATH.exec(address);
  if (!match) return null;
  const entry = МЕДИА.get(match[1]);
  if (!entry) return null;
  const имя = адресБезПодписи(address).slice('/uploads/'.length);
  return { ...entry, имя, extension: match[1] };
}

export function медиаПоИмени(name: string): { вид: 'video' | 'audio'; mimeType: string } | null {
  const match = ATTACHMENT_PATH_EXTENSION.exec(name);
  return match ? (МЕДИА.get(match[1].toLowerCase()) ?? null) : null;
}

export function адресПоказаМедиа(address: string): string | null {
  const media = медиаФайла(address);
  return media ? ПУТЬ_ПОКАЗА_МЕДИА + media.имя : null;
}

export interface KindedAttachment {
  url: string;
  thumbUrl?: string;
  kind?: 'file';
  mime?: string;
  voice?: true;
}

export function видВложения(attachment: KindedAttachment): AttachmentKind {
  const file = ATTACHMENT_FILE_PATH.exec(attachment.url);
  if (file) return МЕДИА.get(file[1])?.вид ?? 'file';
  const ext = ATTACHMENT_PATH_EXTENSION.exec(адресБезПодписи(attachment.url));
  if (ext) {
    const lower = ext[1].toLowerCase();
    if (IMAGE_ATTACHMENT_EXTENSIONS.has(lower)) return attachment.kind === 'file' ? 'file' : 'image';
    const media = МЕДИА.get(lower);
    return media ? media.вид : 'file';
  }
  const mime = (attachment.mime ?? '').trim().toLowerCase();
  if (mime.startsWith('video/')) return 'video';
  if (mime.startsWith('audio/')) return 'audio';
  if (attachment.kind === 'file') return 'file';
  if (mime.startsWith('image/')) return 'image';
  return 'file';
}

export function обложкаВложения(attachment: KindedAttachment): string | null {
  if (видВложения(attachment) !== 'video' || !attachment.thumbUrl) return null;
  const thumb = адресБезПодписи(attachment.thumbUrl);
  return thumb !== адресБезПодписи(attachment.url) && VIDEO_POSTER.test(thumb) ? thumb : null;
}

export function голосовоеВложение(attachment: KindedAttachment): boolean {
  return attachment.voice === true && ATTACHMENT_FILE_PATH.test(attachment.url) && видВложения(attachment) === 'audio';
}

export const голосовоеСообщение = (list: readonly KindedAttachment[] | null | undefined): boolean => (list ?? []).some(голосовоеВложение);

const WORDS: Record<AttachmentKind, string> = { image: 'Изображение', video: 'Видео', audio: 'Аудио', file: 'Файл' };

export function attachmentWord(kind: AttachmentKind | null | undefined, voice?: boolean): string {
  if (voice) return 'Голосовое сообщение';
  return kind ? WORDS[kind] : 'Вложение';
}

export interface AttachmentPreview {
  attachmentKind: AttachmentKind;
  voice?: true;
}

export function attachmentPreviewOf(attachment: KindedAttachment): AttachmentPreview {
  const kind = видВложения(attachment);
  return голосовоеВложение(attachment) ? { attachmentKind: kind, voice: true } : { attachmentKind: kind };
}

export function attachmentListPreview(list: readonly unknown[]): AttachmentPreview | null {
  const first = list.find(
    (item): item is KindedAttachment => item !== null && typeof item === 'object' && typeof (item as { url?: unknown }).url === 'string',
  );
  return first ? attachmentPreviewOf(first) : null;
}

export function attachmentPreviewLabel(preview: AttachmentPreview | null): string {
  return attachmentWord(preview?.attachmentKind, preview?.voice);
}

export function dmAttachmentPreview(preview: AttachmentPreview): AttachmentPreview & { hasAttachment: true; imageAttachmentVerified?: true } {
  return preview.attachmentKind === 'image'
    ? { ...preview, hasAttachment: true, imageAttachmentVerified: true }
    : { ...preview, hasAttachment: true };
}
