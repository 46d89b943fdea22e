// What a picture chosen for the server profile must be before it is framed: its type and weight,
// its size read from its header, whether a banner really moves; and the frame an animation is cut by.
import { GUILD_PROFILE_MEDIA } from '../../../shared/wire/guildProfile';
import { isGif, isJpeg, isPng, isWebp } from '../../chat';

export type ReceiptKind = 'banner' | 'inviteSplash' | 'animatedBanner';

export const FRAMING_TEXTS = {
  busy: 'Предыдущее изображение ещё обрабатывается. Подождите перед следующей подготовкой.',
  noCodec: 'В этом окружении недоступна подготовка изображения для обрезки.',
  failed: 'Не удалось подготовить изображение. Выберите его заново.',
  cancelled: 'Подготовка отменена. Дождитесь завершения обработки.',
  tooHeavy: 'Картинка тяжелее 10 МБ даже после сжатия — выберите попроще.',
} as const;

const MAX_PIXELS = 16_000_000;
const ANIMATED_MIN_HEIGHT = (GUILD_PROFILE_MEDIA.animatedMinWidth * 9) / 16;
const RULES: Readonly<Record<ReceiptKind, { name: string; min: [number, number]; types: readonly string[]; unreadable: string }>> = {
  banner: { name: 'Баннер', min: [GUILD_PROFILE_MEDIA.bannerMinWidth, GUILD_PROFILE_MEDIA.bannerMinHeight], types: ['image/png', 'image/jpeg', 'image/webp', 'image/gif'], unreadable: 'Не удалось прочитать картинку: файл повреждён или это не PNG, JPEG, WebP или GIF.' },
  inviteSplash: { name: 'Фон приглашения', min: [GUILD_PROFILE_MEDIA.width, GUILD_PROFILE_MEDIA.height], types: ['image/png', 'image/jpeg'], unreadable: 'Не удалось прочитать картинку: файл повреждён или это не PNG и не JPEG.' },
  animatedBanner: { name: 'Живой баннер', min: [GUILD_PROFILE_MEDIA.animatedMinWidth, ANIMATED_MIN_HEIGHT], types: ['image/webp', 'image/gif'], unreadable: 'Не удалось прочитать картинку: файл повреждён или это не PNG, JPEG, WebP или GIF.' },
};
const CHOICE_TEXTS = {
  banner: 'Выберите PNG, JPEG, WebP или GIF до 10 МБ, не меньше 960×540.',
  inviteSplash: 'Выберите PNG или JPEG до 10 МБ, не меньше 1920×1080.',
} as const;

/** A chosen file of the wrong type or weight for its section, before anything is read. */
export function choiceRefusal(kind: 'banner' | 'inviteSplash', file: Blob): string | null {
  return file.size < 1 || file.size > GUILD_PROFILE_MEDIA.maxBytes || !RULES[kind].types.includes(file.type) ? CHOICE_TEXTS[kind] : null;
}

/** What the header says against the kind's rules: the size it gives, or no size at all. */
export function sizeRefusal(kind: ReceiptKind, size: readonly [number, number] | null): string | null {
  const rule = RULES[kind];
  if (!size) return rule.unreadable;
  const [width, height] = size;
  if (width * height > MAX_PIXELS) return `Картинка ${width}×${height} — больше 16 Мп. Уменьшите её и выберите снова.`;
  if (width < rule.min[0] || height < rule.min[1]) return `Картинка ${width}×${height} — мала. ${rule.name} — от ${rule.min[0]}×${rule.min[1]}.`;
  return null;
}

/** The type the header itself names, whatever the file claims to be. */
export function headerType(head: Uint8Array): string | null {
  if (isPng(head)) return 'image/png';
  if (isJpeg(head)) return 'image/jpeg';
  if (isGif(head)) return 'image/gif';
  return isWebp(head) ? 'image/webp' : null;
}

/** A header naming another type than the file claims, or none the kind takes, is not believed. */
export const headerLies = (kind: ReceiptKind, claimed: string, head: Uint8Array): boolean => {
  const named = headerType(head);
  return named === null || named !== claimed || !RULES[kind].types.includes(named);
};

/** The crop rectangle as the service takes it for an animation: millionths, "x,y,w,h". */
export const frameOf = (rect: { x: number; y: number; w: number; h: number }): string => [rect.x, rect.y, rect.w, rect.h].map((part) => Math.round(part * 1_000_000)).join(',');
