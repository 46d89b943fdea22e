// The page's channel to the phone application that hosts it in a web view: JSON text to the host,
// the host's messages back as the window event "quorin-native". Push and notification messages
// travel here; anything that fails its check is neither sent nor delivered.
import { z } from 'zod';

const HEX_BINDING = /^[0-9a-f]{64}$/;
const MESSAGE_TEXT_LIMIT = 16_384;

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
  z.object({ type: z.literal('audio-route'), route }).strict(),
  z.object({ type: z.literal('push-state'), enabled: z.boolean(), binding: z.string().regex(HEX_BINDING).nullable() }).strict(),
  z.object({ type: z.literal('request-push-token') }).strict(),
  z.object({ type: z.literal('notification-settings') }).strict(),
  z.object({ type: z.literal('notify'), title: z.string().max(256), body: z.string().max(4096), url: z.string(), tag: z.string().max(256) }).strict(),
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

const incoming = z.discriminatedUnion('type', [
  z.object({ type: z.literal('push-token'), platform: z.literal('fcm'), token: z.string().regex(/^[A-Za-z0-9_:.-]{1,4096}$/) }),
  z.object({ type: z.literal('push-permission'), state: z.enum(['granted', 'denied']) }),
  z.object({ type: z.literal('audio-route'), route, available: z.array(route).max(AUDIO_ROUTES.length).optional(), bluetoothPermission: z.enum(['granted', 'denied']).optional() }),
]);
export type HostEvent = z.infer<typeof incoming>;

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
  if (data.type === 'audio-route') return { type: data.type, route: data.route, available: data.available, bluetoothPermission: data.bluetoothPermission };
  return data.type === 'push-token' ? { type: data.type, token: data.token, platform: data.platform } : { type: data.type, state: data.state };
}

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
    if (message.type === 'audio-route') {
      audioRoute = message;
      window.dispatchEvent(new Event('quorin-native-audio-route'));
    }
    handler(message);
  };
  window.addEventListener('quorin-native', onMessage);
  return () => window.removeEventListener('quorin-native', onMessage);
}
