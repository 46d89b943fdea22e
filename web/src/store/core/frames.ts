// The gateway's frames reach the store through one registry: each domain registers the types it
// handles, so nothing here knows what a frame means.
import type { ConnectionBoundReply, GatewayFrame } from '../../services/gateway/frame';

export type FrameBody = Record<string, unknown>;
/** Takes a body that is an object; frames of its type with any other body are dropped. */
export type FrameHandler = (d: FrameBody, reply?: ConnectionBoundReply) => void;
/** Takes the body as it came (some types carry a bare id or a list). */
export type RawFrameHandler = (d: unknown, reply?: ConnectionBoundReply) => void;
/** Takes every frame whose type begins with its prefix. */
export type FamilyHandler = (frame: GatewayFrame, reply?: ConnectionBoundReply) => void;
/** Sees a connection-bound frame first; true when the frame ends there. */
export type ConnectionFilter = (d: unknown, reply?: ConnectionBoundReply) => boolean;

const handlers = new Map<string, RawFrameHandler>();
const families = new Map<string, FamilyHandler>();
const filters = new Map<string, ConnectionFilter>();

const isBody = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);

function claim(type: string): void {
  // Two owners of one type would make the order of imports decide which one runs.
  if (handlers.has(type) || [...families.keys()].some((prefix) => type.startsWith(prefix))) {
    throw new Error(`frame type ${type} is handled twice`);
  }
}

export function onFrame(type: string, handler: FrameHandler): void {
  claim(type);
  handlers.set(type, (d, reply) => {
    if (isBody(d)) handler(d, reply);
  });
}

export function onRawFrame(type: string, handler: RawFrameHandler): void {
  claim(type);
  handlers.set(type, handler);
}

export function onFrameFamily(prefix: string, handler: FamilyHandler): void {
  if (families.has(prefix) || [...handlers.keys()].some((type) => type.startsWith(prefix))) {
    throw new Error(`frame family ${prefix} is handled twice`);
  }
  families.set(prefix, handler);
}

export function onConnectionFrame(type: string, filter: ConnectionFilter): void {
  if (filters.has(type)) throw new Error(`connection frame ${type} is filtered twice`);
  filters.set(type, filter);
}

/** The registered types and family prefixes, for the checks that walk every frame. */
export const registeredFrameTypes = (): string[] => [...handlers.keys(), ...families.keys()];

/** Every frame passes through here. */
export function dispatchFrame(frame: GatewayFrame, reply?: ConnectionBoundReply): void {
  if (!frame || typeof frame.t !== 'string') return;
  const handler = handlers.get(frame.t);
  if (handler) return handler(frame.d, reply);
  for (const [prefix, family] of families) if (frame.t.startsWith(prefix)) return family(frame, reply);
}

/** What the connection delivers: the connection-bound filters first, then the dispatcher. */
export function receiveGatewayFrame(frame: GatewayFrame, reply?: ConnectionBoundReply): void {
  const filter = frame ? filters.get(frame.t) : undefined;
  if (filter?.(frame.d, reply)) return;
  dispatchFrame(frame, reply);
}
