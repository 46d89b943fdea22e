// The region preflight: the service names a latency probe per region; the page measures both in
// parallel, three probes each, and reports the samples with the purpose it was given.
import { fixedAddress, VOICE_REGION_HOSTS, type voiceRegionIdSchema } from '../../shared/wire/voice';
import { VOICE_REGION_PROBE_ATTEMPTS, VOICE_REGION_PROBE_TIMEOUT_MS } from '../../shared/wire/voiceRegions';
import type { z } from 'zod';

type Region = z.infer<typeof voiceRegionIdSchema>;
export interface RegionProbe {
  region: string;
  url: string;
}
export interface RegionMeasurement {
  region: Region;
  samplesMs: number[];
}

export const PROBE_CANCELLED = 'Voice region probe cancelled';

const isRegion = (value: string): value is Region => value === 'msk' || value === 'fi';

/** The probe address checks; a catalog that fails them ends the preflight with its code. */
export function checkProbeCatalog(probes: readonly RegionProbe[]): { region: Region; url: string }[] {
  if (probes.length !== 2 || probes[0].region === probes[1].region || !probes.every((probe) => isRegion(probe.region))) {
    throw new Error('invalid-voice-region-catalog');
  }
  return probes.map((probe) => {
    const region = probe.region as Region;
    const url = fixedAddress(probe.url, 'https:', VOICE_REGION_HOSTS[region], '/_quorin/latency');
    if (!url) throw new Error('invalid-voice-region-probe');
    return { region, url: url.href };
  });
}

const hasNoStore = (cacheControl: string | null) =>
  (cacheControl ?? '').split(',').some((directive) => directive.trim().toLowerCase() === 'no-store');

/** One probe's sample in whole milliseconds, or null when the answer does not count. */
async function probeOnce(url: string, abandoned: AbortSignal): Promise<number | null> {
  // Built by hand: the shell's engine predates AbortSignal.any and AbortSignal.timeout.
  const probe = new AbortController();
  const stop = () => probe.abort();
  const timer = setTimeout(stop, VOICE_REGION_PROBE_TIMEOUT_MS);
  abandoned.addEventListener('abort', stop);
  const started = performance.now();
  try {
    const response = await fetch(url, {
      method: 'HEAD',
      mode: 'cors',
      cache: 'no-store',
      credentials: 'omit',
      redirect: 'error',
      referrerPolicy: 'no-referrer',
      signal: probe.signal,
    });
    const elapsed = performance.now() - started;
    const counts =
      response.status === 200 &&
      response.headers.get('content-length') === '0' &&
      hasNoStore(response.headers.get('cache-control')) &&
      elapsed >= 0 &&
      elapsed <= VOICE_REGION_PROBE_TIMEOUT_MS;
    return counts ? Math.round(elapsed) : null;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
    abandoned.removeEventListener('abort', stop);
  }
}

/** Both regions' samples; an abandoned join ends it with an abort. */
export async function measureRegions(probes: readonly RegionProbe[], abandoned: AbortSignal): Promise<RegionMeasurement[]> {
  const checked = checkProbeCatalog(probes);
  const cancelled = () => new DOMException(PROBE_CANCELLED, 'AbortError');
  const measured = await Promise.all(
    checked.map(async ({ region, url }) => {
      const samplesMs: number[] = [];
      for (let attempt = 0; attempt < VOICE_REGION_PROBE_ATTEMPTS; attempt += 1) {
        if (abandoned.aborted) throw cancelled();
        const sample = await probeOnce(url, abandoned);
        if (sample !== null) samplesMs.push(sample);
      }
      return { region, samplesMs };
    }),
  );
  if (abandoned.aborted) throw cancelled();
  return measured;
}
