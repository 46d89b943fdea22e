// Shared rules about messages: system kinds, call records, reactions' revisions, forwarding, page
// addresses, waveforms, picture crops and group operation ids.
import { потолок } from './ceilings';
import { ВОЛНА_ЗНАКОВ_ПРЕДЕЛ, ВОЛНА_ТОЧЕК_ПРЕДЕЛ } from './limits';

export const ВИДЫ_ЗВОНКА_С_ПРОПУСТИВШИМИ = ['call:missed', 'call:end'] as const;
export const ТОЧНОСТЬ_НИЖЕ = 0.2;
export const ДОМ = '@me';

export const isSystemKind = (kind: string | null | undefined): boolean => typeof kind === 'string' && kind !== '' && kind !== 'poll';

interface CallMessage {
  authorId: string;
  kind?: string | null;
  mentions?: readonly string[] | null;
}

export function звонокПропущен(message: CallMessage, me: string): boolean {
  return (
    message.authorId !== me &&
    (ВИДЫ_ЗВОНКА_С_ПРОПУСТИВШИМИ as readonly unknown[]).includes(message.kind) &&
    (message.mentions ?? []).includes(me)
  );
}

export function упоминанияЗвонкаДля<T extends CallMessage>(message: T, me: string): T {
  if (!message.kind?.startsWith('call:') || !message.mentions || message.mentions.length === 0) return message;
  if (message.mentions.length === 1 && message.mentions[0] === me) return message;
  if (message.mentions.includes(me)) return { ...message, mentions: [me] };
  const copy = { ...message };
  delete copy.mentions;
  return copy;
}

export const пересланоСПодписью = (message: { forwardedFrom?: string | null }): boolean =>
  typeof message.forwardedFrom === 'string' && message.forwardedFrom !== '';
export const ПЕРЕСЫЛКА_ЗА_РАЗ = потолок('мест пересылки за раз');
export const пересылкаИз18Можно = (fromAdult: boolean, toAdult: boolean): boolean => !fromAdult || toAdult;

export function reactionCount(reaction: { users?: readonly string[]; count?: number }): number {
  return reaction.users ? reaction.users.length : (reaction.count ?? 0);
}

export function reactionRevision(value: unknown): string | undefined {
  if (typeof value === 'number') return Number.isSafeInteger(value) && value >= 0 ? String(value) : undefined;
  if (typeof value !== 'string' || !/^\d+$/.test(value)) return undefined;
  return value.replace(/^0+(?=\d)/, '');
}

export function compareReactionRevision(a: unknown, b: unknown): -1 | 0 | 1 {
  const x = reactionRevision(a) ?? '0';
  const y = reactionRevision(b) ?? '0';
  if (x.length !== y.length) return x.length < y.length ? -1 : 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Page addresses.
const ID = '[A-Za-z0-9_-]{1,64}';
const CHANNEL_PATH = new RegExp(`^/channels/(${ID}|@me)/(${ID})(?:/(${ID}))?/?(?:\\?(.*))?$`);
const EVENT_PATH = new RegExp(`^/events/(${ID})/(${ID})/?(?:\\?.*)?$`);
const ID_ONLY = new RegExp(`^${ID}$`);

export const путьКанала = (guild: string, channel: string): string => `/channels/${guild}/${channel}`;
export const путьЛички = (channel: string): string => `/channels/@me/${channel}`;
export const путьСообщения = (guild: string | null, channel: string, message: string): string =>
  `/channels/${guild || ДОМ}/${channel}/${message}`;
export const путьВетки = (guild: string, channel: string, thread: string, message?: string): string =>
  `${message ? путьСообщения(guild, channel, message) : путьКанала(guild, channel)}?thread=${encodeURIComponent(thread)}`;
export const путьСобытия = (guild: string, event: string): string => `/events/${guild}/${event}`;

export interface MessagePlace {
  guildId: string;
  channelId: string;
  messageId?: string;
  threadId?: string;
}

export function разобратьПутьКанала(address: string): MessagePlace | null {
  const match = CHANNEL_PATH.exec(address);
  if (!match) return null;
  const [, guild, channelId, messageId, query] = match;
  const place: MessagePlace = { guildId: guild === ДОМ ? '' : guild, channelId };
  if (messageId) place.messageId = messageId;
  const thread = query ? new URLSearchParams(query).get('thread') : null;
  if (thread !== null) {
    if (guild === ДОМ || !ID_ONLY.test(thread)) return null;
    place.threadId = thread;
  }
  return place;
}

export function разобратьПутьСобытия(address: string): { guildId: string; eventId: string } | null {
  const match = EVENT_PATH.exec(address);
  return match ? { guildId: match[1], eventId: match[2] } : null;
}

// Waveforms of voice messages.
const B64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

export function волнаВСтроку(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

export function волнаИзСтроки(text: string): Uint8Array | null {
  if (text.length > ВОЛНА_ЗНАКОВ_ПРЕДЕЛ || !B64.test(text)) return null;
  const bytes = Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
  return bytes.length >= 1 && bytes.length <= ВОЛНА_ТОЧЕК_ПРЕДЕЛ ? bytes : null;
}

export function сжатьВолну(levels: ArrayLike<number>, n: number): number[] {
  if (n <= 0) return [];
  if (levels.length === 0) return new Array<number>(n).fill(0);
  const out: number[] = [];
  for (let i = 0; i < n; i += 1) {
    const from = Math.floor((i * levels.length) / n);
    const to = Math.max(from + 1, Math.floor(((i + 1) * levels.length) / n));
    let max = 0;
    for (let j = from; j < to && j < levels.length; j += 1) max = Math.max(max, levels[j]);
    out.push(max);
  }
  return out;
}

export function времяМедиа(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '0:00';
  const whole = Math.floor(seconds);
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = String(whole % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}
export const длительностьМедиа = (seconds: number): string => времяМедиа(Math.round(seconds));

// Picture crops: "v1,x,y,w,h,turns" in millionths of the picture.
const MILLION = 1_000_000;
const NUM = '(0|[1-9]\\d*)';
const TRANSFORM = new RegExp(`^v1,${NUM},${NUM},${NUM},${NUM},([0-3])$`);
export interface ImageCrop {
  x: number;
  y: number;
  w: number;
  h: number;
  turns: number;
}

export function parseImageTransform(text: string): Readonly<ImageCrop> | null {
  if (text.length > 40) return null;
  const match = TRANSFORM.exec(text);
  if (!match) return null;
  const [x, y, w, h, turns] = match.slice(1).map(Number);
  if (x > MILLION || y > MILLION || w < 1 || h < 1 || w > MILLION || h > MILLION || x + w > MILLION || y + h > MILLION) return null;
  return Object.freeze({ x: x / MILLION, y: y / MILLION, w: w / MILLION, h: h / MILLION, turns });
}

export function encodeImageTransform(crop: ImageCrop): string | null {
  const x = Math.round(crop.x * MILLION);
  const y = Math.round(crop.y * MILLION);
  const w = Math.round((crop.x + crop.w) * MILLION) - x;
  const h = Math.round((crop.y + crop.h) * MILLION) - y;
  const text = `v1,${x},${y},${w},${h},${crop.turns}`;
  return parseImageTransform(text) ? text : null;
}

const GROUP_OPERATION = /^(\d{13})\.[0-9a-f]{32}$/;

export function groupOperationTime(id: string): number | null {
  const match = GROUP_OPERATION.exec(id);
  return match ? Number(match[1]) : null;
}

export function groupOperationId(time: number, uuid: string): string {
  const id = `${Math.floor(time)}.${uuid.replace(/-/g, '').toLowerCase()}`;
  if (!GROUP_OPERATION.test(id)) throw new Error('invalid group operation identity');
  return id;
}
