// Wire records of choosing a call's media region: management requests, measurements of both regions,
// the signed probe purpose and the join hints the service gives.
import { z } from 'zod';
import { safeInt, uuidSchema } from './common';
import { bigRevision, voiceRegionIdSchema, voiceRegionPreferenceSchema } from './voice';

export const VOICE_REGION_PROBE_ATTEMPTS = 3;
export const VOICE_REGION_PROBE_TIMEOUT_MS = 1500;

const managed = { operationId: uuidSchema, expectedRevision: bigRevision };
const begin = z.strictObject({ action: z.literal('begin'), ...managed, preference: voiceRegionPreferenceSchema, confirmed: z.literal(true) });
const retry = z.strictObject({ action: z.literal('retry'), ...managed, region: voiceRegionIdSchema, confirmed: z.literal(true) });
const cancel = z.strictObject({ action: z.literal('cancel'), ...managed });
const preference = z.strictObject({ action: z.literal('preference'), ...managed, preference: voiceRegionPreferenceSchema });

export const voiceRegionManagementRequestSchema = z.discriminatedUnion('action', [begin, retry, cancel, preference]);
export const voiceDmRegionManagementRequestSchema = z.strictObject({
  callId: uuidSchema,
  command: z.discriminatedUnion('action', [begin, retry, cancel]),
});

export const voiceRegionMeasurementSchema = z.strictObject({
  region: voiceRegionIdSchema,
  samplesMs: z.array(z.number().int().min(0).max(5000)).max(3),
});
const twoRegions = <T extends { region: string }>(list: readonly T[]) => list.length === 2 && list[0].region !== list[1].region;
export const voiceRegionMeasurementsSchema = z.array(voiceRegionMeasurementSchema).refine(twoRegions, 'duplicate voice region');
export const voiceRegionProbePurposeSchema = z.strictObject({
  nonce: uuidSchema,
  issuedAt: safeInt(1),
  mac: z.string().regex(/^[0-9a-f]{64}$/i),
});
export const voiceRegionProbeCatalogSchema = z
  .array(z.strictObject({ region: voiceRegionIdSchema, url: z.string().min(1).max(256) }))
  .refine(twoRegions, 'duplicate voice region');

export interface VoiceRegionJoinHints {
  readonly probeRegions: boolean;
  readonly probePurpose?: z.infer<typeof voiceRegionProbePurposeSchema>;
  readonly measurements?: z.infer<typeof voiceRegionMeasurementsSchema>;
}

/** Reads the hints a join may carry; measurements count only with the purpose they were taken for. */
export function captureVoiceRegionJoinHints(value: unknown): VoiceRegionJoinHints {
  const record = value !== null && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  if (record.probeRegions !== undefined && typeof record.probeRegions !== 'boolean') throw new TypeError('invalid probeRegions');
  const purpose = record.regionProbePurpose === undefined ? undefined : voiceRegionProbePurposeSchema.parse(record.regionProbePurpose);
  if (record.regionMeasurements !== undefined && purpose === undefined) throw new TypeError('measurements without a probe purpose');
  const measurements = record.regionMeasurements === undefined ? undefined : voiceRegionMeasurementsSchema.parse(record.regionMeasurements);
  return Object.freeze({
    probeRegions: record.probeRegions === true,
    ...(purpose ? { probePurpose: purpose } : {}),
    ...(measurements ? { measurements } : {}),
  });
}
