// The microphone worker's messages in both directions, checked by shape at the boundary. A message
// that fails its shape is dropped and counted by whoever receives it.

import { z } from 'zod';

const session = z.number().int().nonnegative();
const finite = z.number().refine(Number.isFinite);
const stream = <T>(kind: { new (...args: never[]): T } | undefined) => z.custom<T>((v) => kind !== undefined && v instanceof kind);

export const engineKind = z.enum(['deepfilter', 'rnnoise', 'none']);
export const yieldMode = z.enum(['дальний', 'вето', 'нет']);

export const deepFilterAssets = z.object({
  wasmModule: z.custom<WebAssembly.Module>((v) => v instanceof WebAssembly.Module),
  modelBytes: z.instanceof(Uint8Array),
  suppressionDb: finite,
  workletUrl: z.string().min(1),
});

export const gateMessage = z.object({
  openThreshold: finite.optional(),
  closeThreshold: finite.optional(),
  browserNoisePass: z.boolean().optional(),
});

const gateOptions = gateMessage.extend({ expandRatio: finite.optional() }).loose();

export const startMessage = z.object({
  type: z.literal('start'),
  сеанс: session.optional(),
  pageTimeOrigin: finite.optional(),
  engine: engineKind,
  readable: stream(globalThis.ReadableStream),
  writable: stream(globalThis.WritableStream),
  wasm: z.union([z.instanceof(ArrayBuffer), z.instanceof(Uint8Array)]).optional(),
  deepFilter: deepFilterAssets.optional(),
  gate: gateOptions.optional(),
  boost: z.unknown().optional(),
  pttOpen: z.boolean().optional(),
  aec: z.object({ holdMax: finite.optional() }).optional(),
  уступ: yieldMode.optional(),
  agc: z.object({ initialGainDb: finite.nullable().optional() }).optional(),
});

export const pageMessage = z.discriminatedUnion('type', [
  startMessage,
  z.object({ type: z.literal('prepare'), deepFilter: deepFilterAssets }),
  z.object({ type: z.literal('end'), сеанс: session.optional() }),
  gateMessage.extend({ type: z.literal('gate') }),
  z.object({ type: z.literal('browser-noise-pass'), on: z.boolean() }),
  z.object({ type: z.literal('ptt'), open: z.boolean() }),
  z.object({ type: z.literal('boost'), factor: z.unknown().optional() }),
  z.object({ type: z.literal('far'), on: z.boolean(), allowYield: z.boolean().optional(), сеанс: session.optional() }),
  z.object({ type: z.literal('aec-raw'), сеанс: session.optional(), readable: stream(globalThis.ReadableStream) }),
  z.object({ type: z.literal('aec-far'), сеанс: session.optional(), port: z.custom<MessagePort>((v) => typeof (v as MessagePort)?.close === 'function') }),
  z.object({ type: z.literal('stop') }),
]);

export type PageMessage = z.infer<typeof pageMessage>;
export type StartMessage = z.infer<typeof startMessage>;
export type GateMessage = z.infer<typeof gateMessage>;

const count = z.number().refine(Number.isFinite).catch(0);

/** The worker's statistics as the page keeps them: missing or broken numbers read as 0. */
export const statsMessage = z.object({
  type: z.literal('stats'),
  сеанс: session.optional(),
  framesIn: count,
  framesOut: count,
  receivedSamples: z.number().int().nonnegative().refine(Number.isSafeInteger).catch(0),
  разрывов: count,
  выброшеноМкс: count,
  дырВходаМкс: count,
  судимыхКадров: count,
  опоздали5мс: count,
  опоздали10мс: count,
  опоздали20мс: count,
  опоздали40мс: count,
  сдвиговОбычного: count,
  сдвигОбычногоМкс: count,
  кадрПервогоСдвига: count,
  отвергнутоСерий: count,
  уступОкон: count,
  уступВетоОкон: count,
  agcMemoryDb: finite.nullable().catch(null),
  spanMs: count,
  aec: z.record(z.string(), z.unknown()).nullable().optional().catch(null),
});

export type WorkerStats = z.infer<typeof statsMessage>;

export const workerMessage = z.discriminatedUnion('type', [
  z.object({ type: z.literal('running'), сеанс: session.optional() }),
  z.object({ type: z.literal('meter'), сеанс: session.optional(), level: count, outLevel: count, floor: count, slowBlocks: count }),
  z.object({ type: z.literal('silence'), сеанс: session.optional(), silent: z.boolean() }),
  statsMessage,
  z.object({ type: z.literal('unsupported'), сеанс: session.optional(), reason: z.string() }),
  z.object({ type: z.literal('ended'), сеанс: session.optional(), reason: z.string() }),
  z.object({ type: z.literal('aec-error'), сеанс: session.optional(), reason: z.string() }),
  z.object({ type: z.literal('prepared') }),
  z.object({ type: z.literal('prepare-failed'), reason: z.string() }),
]);

export type WorkerMessage = z.infer<typeof workerMessage>;
