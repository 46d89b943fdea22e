// The service's own word on the newest version, for a shell with no updater that answers.
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { сложитьСигналы } from '../../services/api/signals';

export const MANIFEST_LIMIT_MS = 20_000;
export const DOWNLOAD_PAGE = '/download';

const manifest = z.object({ version: z.string().min(1).max(128), notes: z.string().max(20_000).optional(), url: z.string().max(2048).optional() });

export interface ManifestOffer {
  version: string;
  notes: string;
  url: string;
}

/** Only an https address is offered as the installer; else the service's download page. */
function installerLink(url: string | undefined): string {
  if (!url) return DOWNLOAD_PAGE;
  try {
    return new URL(url).protocol === 'https:' ? url : DOWNLOAD_PAGE;
  } catch {
    return DOWNLOAD_PAGE;
  }
}

export async function fetchManifest(signal?: AbortSignal): Promise<ManifestOffer | null> {
  const timer = new AbortController();
  const handle = setTimeout(() => timer.abort(), MANIFEST_LIMIT_MS);
  try {
    const outcome = await запрос('/download/latest.json', { signal: сложитьСигналы(signal, timer.signal) });
    if (!outcome.ok) return null;
    const parsed = manifest.safeParse(await outcome.json().catch(() => null));
    if (!parsed.success) return null;
    return { version: parsed.data.version, notes: parsed.data.notes ?? '', url: installerLink(parsed.data.url) };
  } finally {
    clearTimeout(handle);
  }
}
