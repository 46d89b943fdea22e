// The share leg: the shell captures, encodes H.264 in hardware and publishes the picture itself
// as the user's "~v" participant; the page starts, polls and stops it.
import { z } from 'zod';
import { invoke, isDesktopShell } from '../../../services/bridge/nativeBridge';
import { trackNativeCall } from '../../../services/bridge/nativeSteps';

const statsSchema = z.object({
  alive: z.boolean(),
  rtpAvailable: z.boolean().optional(),
  failure: z.object({ code: z.string(), message: z.string() }).nullable().optional(),
  width: z.number().optional(),
  height: z.number().optional(),
  frames: z.number().optional(),
  bytes: z.number().optional(),
  seconds: z.number().optional(),
});
export type LegStats = z.infer<typeof statsSchema>;

let epoch: Promise<number | null> | null = null;

/** The page epoch when the shell runs share legs, else null; asked once. */
export function legEpoch(): Promise<number | null> {
  if (!isDesktopShell()) return Promise.resolve(null);
  epoch ??= invoke('screen_native_share_supported').then(
    (answer) => (typeof answer === 'number' && Number.isSafeInteger(answer) && answer >= 0 ? answer : null),
    () => null,
  );
  return epoch;
}

export interface LegRequest {
  requestId: string;
  url: string;
  token: string;
  sourceId: string;
  windowPid?: number;
  maxSide: number;
  fps: number;
  maxBitrate: number;
}

export async function startLeg(request: LegRequest, pageEpoch: number): Promise<{ width: number; height: number }> {
  const size = (await trackNativeCall(invoke('screen_native_share_start', { request, pageEpoch }))) as { width?: unknown; height?: unknown } | null;
  const side = (value: unknown) => (typeof value === 'number' && value >= 0 ? value : 0);
  return { width: side(size?.width), height: side(size?.height) };
}

export const stopLeg = (requestId: string): Promise<unknown> => trackNativeCall(invoke('screen_native_share_stop', { requestId }));

/** The leg's statistics, null when none runs, undefined when no answer came. */
export async function legStats(requestId: string): Promise<LegStats | null | undefined> {
  try {
    const answer = await invoke('screen_native_share_stats', { requestId });
    if (answer === null) return null;
    const parsed = statsSchema.safeParse(answer);
    return parsed.success ? parsed.data : undefined;
  } catch {
    return undefined;
  }
}

/** Every page-leg participant can watch a leg share: "vleg" and "vlega" are "1" and it decodes H.264. */
export function ногаПоказаУместна(participants: Iterable<{ attributes: Readonly<Record<string, string>> }>, decodes: (list: string | undefined) => boolean): boolean {
  for (const participant of participants) {
    const attributes = participant.attributes;
    if (attributes.vleg !== '1' || attributes.vlega !== '1' || !decodes(attributes.dec)) return false;
  }
  return true;
}
