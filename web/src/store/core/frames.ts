// The gateway's frames reach the store through one registry: each domain registers the types it
// handles with the wire schema of their payload, so nothing here knows what a frame means, and a
// payload that fails its schema is dropped here, before any store sees it.
import type { z } from 'zod';
import type { ConnectionBoundReply, GatewayFrame } from '../../services/gateway/frame';
import { checkSafely } from '../../shared/wireValidation';

import { FRAME_SCHEMA_BY_TYPE, type FrameSchemaName } from '../../shared/wire/frameSchemas';

export type { FrameSchemaName };
type WireBundle = typeof import('../../shared/wire/index');
/** What a payload is once its schema passed it; a handler registered from a table of any schemas says itself. */
export type Checked<N extends FrameSchemaName> = FrameSchemaName extends N ? never : z.output<WireBundle[N]>;

export type FrameBody = Record<string, unknown>;
/** Takes a payload that is an object. */
export type FrameHandler = (d: FrameBody, reply?: ConnectionBoundReply) => void;
/** Takes the payload as its schema passed it (some types carry a bare id or a list). */
export type RawFrameHandler = (d: unknown, reply?: ConnectionBoundReply) => void;
/** Takes every frame whose type begins with its prefix. */
export type FamilyHandler = (frame: GatewayFrame, reply?: ConnectionBoundReply) => void;
/** Sees a connection-bound frame first; true when the frame ends there. */
export type ConnectionFilter = (d: unknown, reply?: ConnectionBoundReply) => boolean;

interface Registered<T> {
  schema: FrameSchemaName;
  take: T;
}

const handlers = new Map<string, Registered<RawFrameHandler>>();
const families = new Map<string, Registered<FamilyHandler>>();
const filters = new Map<string, Registered<ConnectionFilter>>();

function schemaGiven(schema: unknown, what: string): asserts schema is FrameSchemaName {
  if (typeof schema !== 'string' || schema === '') throw new Error(`frame ${what} has no schema`);
}

function claim(type: string, schema: FrameSchemaName): void {
  schemaGiven(schema, type);
  // Two owners of one type would make the order of imports decide which one runs.
  if (handlers.has(type) || [...families.keys()].some((prefix) => type.startsWith(prefix))) {
    throw new Error(`frame type ${type} is handled twice`);
  }
  const filter = filters.get(type);
  if (filter && filter.schema !== schema) throw new Error(`frame type ${type} is checked by two schemas`);
}

export function onFrame<N extends FrameSchemaName>(type: string, schema: N, handler: (d: Checked<N>, reply?: ConnectionBoundReply) => void): void {
  claim(type, schema);
  handlers.set(type, { schema, take: handler as RawFrameHandler });
}

/** A domain's table of frame types, each checked with the wire schema of its type. */
export function onFrames(table: Readonly<Record<string, FrameHandler | RawFrameHandler>>): void {
  for (const [type, handler] of Object.entries(table)) onFrame(type, FRAME_SCHEMA_BY_TYPE[type], handler as RawFrameHandler);
}

/** The schema checks the whole frame {t, d}. */
export function onFrameFamily<N extends FrameSchemaName>(prefix: string, schema: N, handler: (frame: Checked<N>, reply?: ConnectionBoundReply) => void): void {
  schemaGiven(schema, prefix);
  if (families.has(prefix) || [...handlers.keys()].some((type) => type.startsWith(prefix))) {
    throw new Error(`frame family ${prefix} is handled twice`);
  }
  families.set(prefix, { schema, take: handler as FamilyHandler });
}

export function onConnectionFrame<N extends FrameSchemaName>(type: string, schema: N, filter: (d: Checked<N>, reply?: ConnectionBoundReply) => boolean): void {
  schemaGiven(schema, type);
  if (filters.has(type)) throw new Error(`connection frame ${type} is filtered twice`);
  const handler = handlers.get(type);
  if (handler && handler.schema !== schema) throw new Error(`frame type ${type} is checked by two schemas`);
  filters.set(type, { schema, take: filter as ConnectionFilter });
}

/** The registered types and family prefixes, for the checks that walk every frame. */
export const registeredFrameTypes = (): string[] => [...handlers.keys(), ...families.keys()];

/** The schema a frame of this type is checked with; for a family, it checks the whole frame. */
export function frameSchemaOf(type: string): FrameSchemaName | null {
  const own = handlers.get(type) ?? filters.get(type);
  if (own) return own.schema;
  for (const [prefix, family] of families) if (type.startsWith(prefix)) return family.schema;
  return null;
}

/** Every frame passes through here; true when a handler took it. */
export function dispatchFrame(frame: GatewayFrame, reply?: ConnectionBoundReply): boolean {
  if (!frame || typeof frame.t !== 'string') return false;
  const handler = handlers.get(frame.t);
  if (handler) {
    const checked = checkSafely(handler.schema, frame.d);
    if (!checked.success) return false;
    handler.take(checked.data, reply);
    return true;
  }
  for (const [prefix, family] of families) {
    if (!frame.t.startsWith(prefix)) continue;
    const checked = checkSafely(family.schema, frame);
    if (!checked.success) return false;
    family.take(checked.data as GatewayFrame, reply);
    return true;
  }
  return false;
}

/** What the connection delivers: the connection-bound filters first, then the dispatcher. */
export function receiveGatewayFrame(frame: GatewayFrame, reply?: ConnectionBoundReply): void {
  const filter = frame && typeof frame.t === 'string' ? filters.get(frame.t) : undefined;
  if (!filter) return void dispatchFrame(frame, reply);
  // Checked once: the handler of the type is held to the filter's schema.
  const checked = checkSafely(filter.schema, frame.d);
  if (!checked.success || filter.take(checked.data, reply)) return;
  handlers.get(frame.t)?.take(checked.data, reply);
}
