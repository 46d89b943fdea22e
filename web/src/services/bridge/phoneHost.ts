// The page's channel to the phone application that hosts it in a web view: JSON text to the host,
// the host's messages back as the window event "quorin-native". Push and notification messages
// travel here; anything that fails its check is neither sent nor delivered.
import { z } from 'zod';

const HEX_BINDING = /^[0-9a-f]{64}$/;
const MESSAGE_TEXT_LIMIT = 16_384;
const URL_LIMIT = 2048;
const controlOrBackslash = (text: string): boolean => [...text].some((char) => char.charCodeAt(0) <= 0x1f || char.charCodeAt(0) === 0x7f || char === '\\');

/** A string of at most `max` characters; unless blank is allowed, with a character that is not a space. */
const validText = (max = 256, blank = false) => z.string().max(max).refine((text) => blank || text.trim() !== '');

/**
 * The path of a URL text inside this page's own origin, or null: no control characters or
 * backslashes, no spaces around it, http(s) only, no credentials, and not a "//" path.
 */
export function safeInAppPath(text: unknown, origin = typeof window === 'undefined' ? '' : window.location.origin): string | null {
  if (typeof text !== 'string' || text.length > URL_LIMIT || text.trim() === '' || text !== text.trim() || controlOrBackslash(text)) return null;
  let url: URL;
  try {
    url = new URL(text, `${origin}/`);
  } catch {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.origin !== origin || url.username !== '' || url.password !== '') return null;
  const path = url.pathname + url.search + url.hash;
  return path.startsWith('//') || path.length > URL_LIMIT ? null : path;
}
const inAppPath = z.string().transform((text, context) => {
  const path = safeInAppPath(text);
  if (path === null) context.addIssue({ code: 'custom', message: 'not an in-app path' });
  return path ?? '';
});
const ringAt = z.number().int().positive().max(Number.MAX_SAFE_INTEGER).optional();

declare global {
  interface Window {
    ReactNativeWebView?: { postMessage?: unknown };
  }
}

export function isPhoneHost(): boolean {
  return typeof window !== 'undefined' && typeof window.ReactNativeWebView?.postMessage === 'function';
}

export const AUDIO_ROUTES = ['system', 'earpiece', 'speaker', 'wired', 'bluetooth'] as const;
export type AudioRoute = (typeof AUDIO_ROUTES)[number];
const route = z.enum(AUDIO_ROUTES);

const outgoing = z.discriminatedUnion('type', [
  z.object({ type: z.literal('ready') }).strict(),
  z.object({ type: z.literal('audio-route'), route }).strict(),
  z.object({ type: z.literal('push-state'), enabled: z.boolean(), binding: z.string().regex(HEX_BINDING).nullable() }).strict(),
  z.object({ type: z.literal('request-push-token') }).strict(),
  z.object({ type: z.literal('notification-settings') }).strict(),
  z.object({ type: z.literal('notify'), title: validText(), body: validText(4096, true), url: inAppPath, tag: validText(256, true) }).strict(),
  z.object({ type: z.literal('call'), state: z.enum(['active', 'ended']), title: validText(256, true) }).strict(),
  z.object({ type: z.literal('incoming-end'), callId: validText(), channelId: validText().optional(), ringAt }).strict(),
  z.object({ type: z.literal('badge'), count: z.number().int().min(0).max(999_999) }).strict(),
]);
export type HostMessage = z.infer<typeof outgoing>;

/** Posts a message to the host; false without a host, when the message fails its check or posting threw. */
export function postToHost(message: HostMessage): boolean {
  if (!isPhoneHost()) return false;
  const checked = outgoing.safeParse(message);
  if (!checked.success) return false;
  try {
    (window.ReactNativeWebView!.postMessage as (text: string) => void)(JSON.stringify({ ...checked.data, v: 1 }));
    return true;
  } catch {
    return false;
  }
}

const callAnswer = { callId: validText(), channelId: validText().optional(), ringAt };
const incoming = z.discriminatedUnion('type', [
  z.object({ type: z.literal('push-token'), platform: z.literal('fcm'), token: z.string().regex(/^[A-Za-z0-9_:.-]{1,4096}$/) }),
  z.object({ type: z.literal('push-permission'), state: z.enum(['granted', 'denied']) }),
  z.object({
    type: z.literal('audio-route'),
    route,
    available: z.array(route).max(AUDIO_ROUTES.length).optional(),
    bluetoothPermission: z.preprocess((value) => String(value), z.enum(['granted', 'denied', 'unneeded'])),
  }),
  z.object({ type: z.literal('open'), url: inAppPath }),
  z.object({ type: z.literal('answer'), ...callAnswer }),
  z.object({ type: z.literal('decline'), ...callAnswer }),
  z.object({ type: z.literal('hangup'), reason: z.unknown().optional() }),
  z.object({ type: z.literal('app-state'), state: z.enum(['active', 'background']) }),
]);
type Checked = z.infer<typeof incoming>;
export type HostEvent =
  | Exclude<Checked, { type: 'hangup' }>
  | { type: 'hangup'; reason?: 'notification' | 'service' | 'start' };
const HANGUP_REASONS = new Set(['notification', 'service', 'start']);

function readHostMessage(detail: unknown): HostEvent | null {
  let value = detail;
  if (typeof value === 'string') {
    if (value.length > MESSAGE_TEXT_LIMIT) return null;
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const version = (value as { v?: unknown }).v;
  if (version !== undefined && version !== 1) return null;
  const checked = incoming.safeParse(value);
  if (!checked.success) return null;
  const { data } = checked;
  switch (data.type) {
    case 'audio-route':
      return { type: data.type, route: data.route, bluetoothPermission: data.bluetoothPermission, ...(data.available ? { available: data.available } : {}) };
    case 'push-token':
      return { type: data.type, token: data.token, platform: data.platform };
    case 'open':
      return { type: data.type, url: data.url };
    case 'answer':
    case 'decline':
      return { type: data.type, callId: data.callId, ...(data.channelId !== undefined ? { channelId: data.channelId } : {}), ...(data.ringAt !== undefined ? { ringAt: data.ringAt } : {}) };
    case 'hangup':
      return typeof data.reason === 'string' && HANGUP_REASONS.has(data.reason) ? { type: data.type, reason: data.reason as 'notification' | 'service' | 'start' } : { type: data.type };
    default:
      return { type: data.type, state: data.state } as HostEvent;
  }
}

let appState: 'active' | 'background' | null = null;
/** Whether the host runs in the background (or the page is hidden); notifications then go to the host. */
export const hostInBackground = (): boolean => isPhoneHost() && (appState === 'background' || (typeof document !== 'undefined' && document.visibilityState === 'hidden'));

export type HostAudioRoute = Extract<HostEvent, { type: 'audio-route' }>;
let audioRoute: HostAudioRoute | null = null;

/** The host's last report of the call's audio route, or null before its first. */
export const hostAudioRoute = (): HostAudioRoute | null => (isPhoneHost() ? audioRoute : null);

let permission: 'granted' | 'denied' | null = null;

/** The host's last reported notification permission, or null when it has not said. */
export function hostPermission(): 'granted' | 'denied' | null {
  return isPhoneHost() ? permission : null;
}

export function listenToHost(handler: (message: HostEvent) => void): () => void {
  if (!isPhoneHost()) return () => undefined;
  const onMessage = (event: Event) => {
    const message = readHostMessage((event as CustomEvent).detail);
    if (!message) return;
    if (message.type === 'push-permission' && message.state !== permission) {
      permission = message.state;
      window.dispatchEvent(new Event('quorin-native-permission'));
    }
    if (message.type === 'app-state') appState = message.state;
    if (message.type === 'audio-route') {
      audioRoute = message;
      window.dispatchEvent(new Event('quorin-native-audio-route'));
    }
    handler(message);
  };
  window.addEventListener('quorin-native', onMessage);
  return () => window.removeEventListener('quorin-native', onMessage);
}
