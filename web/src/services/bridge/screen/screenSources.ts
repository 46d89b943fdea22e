// The shell's capture sources and their thumbnails for the source picker.
import { z } from 'zod';
import { invoke, isDesktopShell } from '../nativeBridge';
import { readThumbnails, type SourceThumbnail } from './thumbnails';
import { framePlatform } from './capturePlatform';

const side = z.number().int().min(0).max(2 ** 31 - 1);

// As the shell writes a source: a screen has no owning process, so `pid` and `процесс` are null.
const sourceSchema = z.object({
  id: z.string(),
  вид: z.enum(['screen', 'window']),
  имя: z.string(),
  ширина: side,
  высота: side,
  pid: z.number().int().min(0).max(2 ** 32 - 1).nullable(),
  процесс: z.string().nullable(),
  основной: z.boolean(),
  значок: z.string().nullable(),
});

export type ScreenSourceRecord = z.infer<typeof sourceSchema>;

let supported: Promise<boolean> | null = null;

/** Whether native capture works here; asked once, asked again after a failure. */
export function nativeCaptureSupported(): Promise<boolean> {
  if (!framePlatform.hasGenerator() || !isDesktopShell()) {
    supported = null;
    return Promise.resolve(false);
  }
  supported ??= invoke('screen_capture_supported').then(
    (answer) => answer === true,
    (error: unknown) => {
      supported = null;
      throw error;
    },
  );
  return supported;
}

/** The sources of a `screen_sources_list` answer, or null when it is not a list; malformed entries are left out and counted. */
export function readScreenSources(answer: unknown): ScreenSourceRecord[] | null {
  if (!Array.isArray(answer)) return null;
  const sources = answer.flatMap((entry) => {
    const parsed = sourceSchema.safeParse(entry);
    return parsed.success ? [parsed.data] : [];
  });
  if (sources.length < answer.length) console.warn(`[показ] источников отброшено как неверных: ${answer.length - sources.length} из ${answer.length}`);
  return sources;
}

/** The shell's sources, or null when the answer is not a list. */
export async function listScreenSources(): Promise<ScreenSourceRecord[] | null> {
  try {
    return readScreenSources(await invoke('screen_sources_list'));
  } catch (error) {
    console.warn('[показ] список источников не пришёл:', error);
    return null;
  }
}

let shotsRequest: string | null = null;

export async function sourceThumbnails(ids: readonly string[], maxSide: number): Promise<SourceThumbnail[]> {
  if (!isDesktopShell() || ids.length === 0) return [];
  shotsRequest ??= crypto.randomUUID();
  const requestId = shotsRequest;
  let reply: unknown;
  try {
    reply = await invoke('screen_source_shots', { requestId, ids, maxSide });
  } catch (error) {
    console.warn('[показ] превью не сняты:', error);
    return [];
  }
  if (shotsRequest !== requestId || !(reply instanceof ArrayBuffer) || reply.byteLength < 4) return [];
  return readThumbnails(reply);
}

export function stopSourceThumbnails(): void {
  const requestId = shotsRequest;
  if (!requestId) return;
  shotsRequest = null;
  invoke('screen_source_shots_stop', { requestId }).catch(() => undefined);
}
