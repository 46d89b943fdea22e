// The managed updater's status as the page trusts it: control version 1, a whole generation, and
// progress within 256 MiB. Anything else is a protocol error with its own code.
import { z } from 'zod';

export const PROGRESS_LIMIT = 268_435_456;

export class UpdateProtocolError extends Error {
  constructor(code: 'managed-update-protocol-unavailable' | 'managed-update-original-unavailable' | 'managed-update-original-lost' | 'managed-update-progress-unavailable') {
    super(code);
    this.name = 'UpdateProtocolError';
  }
}

const statusShape = z.object({
  controlVersion: z.unknown(),
  generation: z.unknown(),
  version: z.string().nullable().optional(),
  body: z.string().nullable().optional(),
  phase: z.string().optional(),
  downloadedBytes: z.unknown().optional(),
  totalBytes: z.unknown().optional(),
});

export interface UpdateStatus {
  generation: number;
  version: string | null;
  body: string;
  phase: string;
  downloadedBytes: unknown;
  totalBytes: unknown;
}

export function readStatus(value: unknown): UpdateStatus {
  const parsed = statusShape.safeParse(value);
  if (!parsed.success || parsed.data.controlVersion !== 1 || !Number.isSafeInteger(parsed.data.generation)) {
    throw new UpdateProtocolError('managed-update-protocol-unavailable');
  }
  const { data } = parsed;
  return { generation: data.generation as number, version: data.version ?? null, body: data.body ?? '', phase: data.phase ?? 'idle', downloadedBytes: data.downloadedBytes, totalBytes: data.totalBytes };
}

const inRange = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0 && (value as number) <= PROGRESS_LIMIT;

/** Received and total bytes, the total only when it is positive and not below the received count. */
export function readProgress(status: Pick<UpdateStatus, 'downloadedBytes' | 'totalBytes'>): { received: number; total: number | null } | null {
  if (status.downloadedBytes === undefined && status.totalBytes === undefined) return null;
  const total = status.totalBytes ?? null;
  if (!inRange(status.downloadedBytes) || (total !== null && !inRange(total))) throw new UpdateProtocolError('managed-update-progress-unavailable');
  const received = status.downloadedBytes;
  return { received, total: total !== null && total > 0 && total >= received ? total : null };
}
