// The gateway's unit of exchange: one WebSocket text message holding {t, d}.
export interface GatewayFrame {
  t: string;
  d?: unknown;
}

/** Handed with the frames whose answers must never cross into a newer connection. */
export interface ConnectionBoundReply {
  current(): boolean;
  readonly lifetime: object;
  send(frame: GatewayFrame): boolean;
}

export const WS_PROTOCOL = 'quoval';

export const CONNECTION_BOUND_TYPES: ReadonlySet<string> = new Set([
  'guild:update',
  'voice:route-notice',
  'voice:state',
  'voice:sound',
  'sounds:update',
  'voice:entry-ack',
  'call:invitation',
  'call:invitation-wake',
  'call:outgoing',
  'call:repeat-result',
]);

/** Receipts that may only answer on the connection that delivered the frame they answer. */
export const BOUND_ONLY_SENDS: ReadonlySet<string> = new Set([
  'voice:route-receipt',
  'call:invitation-receipt',
  'call:outgoing-receipt',
  'call:invitation-repeat',
]);

const VOICE_SESSION_FRAMES = new Set(['voice:join', 'voice:leave', 'voice:mic', 'voice:screen', 'voice:cam']);
const VOLATILE_FRAMES = new Set(['call:invitation-sync', 'react:toggle', 'voice:watch', 'ping']);

/** A stale copy of these would be wrong after a reconnect, so they never wait in the queue. */
export function isVolatileFrame(frame: GatewayFrame): boolean {
  if (VOLATILE_FRAMES.has(frame.t)) return true;
  if (!VOICE_SESSION_FRAMES.has(frame.t)) return false;
  const d = frame.d;
  return d !== null && typeof d === 'object' && ('session' in d || 'pageProof' in d);
}

function utf8ToBase64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function subprotocolForToken(token: string): string {
  return `t.${utf8ToBase64Url(token)}`;
}

export function tokenFromSubprotocol(list: readonly string[] | string): string | undefined {
  const entries = typeof list === 'string' ? list.split(',') : list;
  const entry = entries.map((item) => item.trim()).find((item) => item.startsWith('t.'));
  if (entry === undefined) return undefined;
  const body = entry.slice(2);
  if (!/^[A-Za-z0-9_-]*$/.test(body)) return undefined;
  try {
    const padded = body.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (body.length % 4)) % 4);
    const binary = atob(padded);
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return undefined;
  }
}
