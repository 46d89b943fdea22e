// What kind of media an attachment is, judged by its address, extension and type.
export type ВидВложения = 'image' | 'video' | 'audio' | 'file';

export const МЕДИА: ReadonlyMap<string, { вид: 'video' | 'audio'; тип: string }> = new Map([
  ['mp4', { вид: 'video', тип: 'video/mp4' }],
  ['webm', { вид: 'video', тип: 'video/webm' }],
  ['mov', { вид: 'video', тип: 'video/quicktime' }],
  ['mkv', { вид: 'video', тип: 'video/x-matroska' }],
  ['mp3', { вид: 'audio', тип: 'audio/mpeg' }],
  ['wav', { вид: 'audio', тип: 'audio/wav' }],
  ['ogg', { вид: 'audio', тип: 'audio/ogg' }],
  ['opus', { вид: 'audio', тип: 'audio/ogg' }],
  ['flac', { вид: 'audio', тип: 'audio/flac' }],
  ['m4a', { вид: 'audio', тип: 'audio/mp4' }],
  ['aac', { вид: 'audio', тип: 'audio/aac' }],
]);

export const IMAGE_ATTACHMENT_EXTENSIONS: ReadonlySet<string> = new Set([
  'apng', 'avif', 'bmp', 'gif', 'ico', 'jpeg', 'jpg', 'png', 'svg', 'webp',
]);
export const ФОРМА_ПУТИ_ЗАГРУЗКИ = /^\/uploads\/[0-9a-f]{32}\.webp$/;
export const ATTACHMENT_FILE_PATH = /^\/uploads\/[0-9a-f]{32}\.f\.([a-z0-9]{1,8})(?:\?.*)?$/;
export const ATTACHMENT_PATH_EXTENSION = /\.([A-Za-z0-9]{1,8})$/;
export const ПУТЬ_ПОКАЗА_МЕДИА = '/mf/';
const VIDEO_POSTER = /^\/m\/[0-9a-f]{32}\.webp$/;

export function этоПутьЗагрузки(address: unknown): boolean {
  return typeof address === 'string' && ФОРМА_ПУТИ_ЗАГРУЗКИ.test(address);
}

export function адресБезПодписи(address: string): string {
  const at = address.indexOf('?');
  return at < 0 ? address : address.slice(0, at);
}

export function медиаФайла(address: string): { вид: 'video' | 'audio'; тип: string; имя: string; расш: string } | null {
  const match = ATTACHMENT_FILE_PATH.exec(address);
  if (!match) return null;
  const entry = МЕДИА.get(match[1]);
  if (!entry) return null;
  const имя = адресБезПодписи(address).slice('/uploads/'.length);
  return { ...entry, имя, расш: match[1] };
}

export function медиаПоИмени(name: string): { вид: 'video' | 'audio'; тип: string } | null {
  const match = ATTACHMENT_PATH_EXTENSION.exec(name);
  return match ? (МЕДИА.get(match[1].toLowerCase()) ?? null) : null;
}

export function адресПоказаМедиа(address: string): string | null {
  const media = медиаФайла(address);
  return media ? ПУТЬ_ПОКАЗА_МЕДИА + media.имя : null;
}

export interface ВложениеДляВида {
  url: string;
  thumbUrl?: string;
  kind?: 'file';
  mime?: string;
  voice?: true;
}

export function видВложения(attachment: ВложениеДляВида): ВидВложения {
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

export function обложкаВложения(attachment: ВложениеДляВида): string | null {
  if (видВложения(attachment) !== 'video' || !attachment.thumbUrl) return null;
  const thumb = адресБезПодписи(attachment.thumbUrl);
  return thumb !== адресБезПодписи(attachment.url) && VIDEO_POSTER.test(thumb) ? thumb : null;
}

export function голосовоеВложение(attachment: ВложениеДляВида): boolean {
  return attachment.voice === true && ATTACHMENT_FILE_PATH.test(attachment.url) && видВложения(attachment) === 'audio';
}

export const голосовоеСообщение = (list: readonly ВложениеДляВида[] | null | undefined): boolean => (list ?? []).some(голосовоеВложение);

const WORDS: Record<ВидВложения, string> = { image: 'Изображение', video: 'Видео', audio: 'Аудио', file: 'Файл' };

export function attachmentWord(kind: ВидВложения | null | undefined, voice?: boolean): string {
  if (voice) return 'Голосовое сообщение';
  return kind ? WORDS[kind] : 'Вложение';
}

export interface ПревьюВложения {
  attachmentKind: ВидВложения;
  voice?: true;
}

export function attachmentPreviewOf(attachment: ВложениеДляВида): ПревьюВложения {
  const kind = видВложения(attachment);
  return голосовоеВложение(attachment) ? { attachmentKind: kind, voice: true } : { attachmentKind: kind };
}

export function attachmentListPreview(list: readonly unknown[]): ПревьюВложения | null {
  const first = list.find(
    (item): item is ВложениеДляВида => item !== null && typeof item === 'object' && typeof (item as { url?: unknown }).url === 'string',
  );
  return first ? attachmentPreviewOf(first) : null;
}

export function attachmentPreviewLabel(preview: ПревьюВложения | null): string {
  return attachmentWord(preview?.attachmentKind, preview?.voice);
}

export function dmAttachmentPreview(preview: ПревьюВложения): ПревьюВложения & { hasAttachment: true; imageAttachmentVerified?: true } {
  return preview.attachmentKind === 'image'
    ? { ...preview, hasAttachment: true, imageAttachmentVerified: true }
    : { ...preview, hasAttachment: true };
}
