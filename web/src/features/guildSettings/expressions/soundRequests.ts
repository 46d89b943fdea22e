// The soundboard page's writes: an upload of a cut clip, an edit and a deletion, each confirmed
// only by a valid answer; anything else is the status text of the failure.
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { текстНеСохранилось } from '../../../services/refusals/refusalTexts';
import { guildSoundRecordSchema } from '../../../shared/wire/soundboard';
import type { SoundProbe } from '../../../shared/audio/soundTools';

export type SoundEmoji = { unicode: string } | { id: string } | null;
export interface SoundFields {
  name: string;
  emoji: SoundEmoji;
  volume: number;
}

const LOST = { status: 0, отказ: null, ждатьМс: 0 } as const;
const base = (guildId: string) => `/api/guilds/${encodeURIComponent(guildId)}/soundboard`;

/** 400 to 499 but 408 is the service's refusal; an unclear answer, 408, 5xx or none is a lost one. */
export function soundStatusText(outcome: RequestOutcome): string {
  const refused = outcome.status >= 400 && outcome.status < 500 && outcome.status !== 408;
  return текстНеСохранилось(refused ? outcome : { ...LOST, почему: outcome.почему });
}

const confirmed = async (outcome: RequestOutcome, valid: (body: unknown) => boolean): Promise<string | null> => {
  if (!outcome.ok) return soundStatusText(outcome);
  return valid(await outcome.json().catch(() => null)) ? null : soundStatusText({ ...outcome, status: 0 });
};

export async function uploadSound(guildId: string, codec: SoundProbe['codec'], clip: Uint8Array, meta: SoundFields & { startMs: number; endMs: number }): Promise<string | null> {
  const mp3 = codec === 'mp3';
  const form = new FormData();
  form.append('meta', JSON.stringify(meta));
  form.append('file', new Blob([clip as BlobPart], { type: mp3 ? 'audio/mpeg' : 'audio/ogg' }), mp3 ? 'sound.mp3' : 'sound.ogg');
  const outcome = await запрос(base(guildId), { method: 'POST', body: form });
  return confirmed(outcome, (body) => {
    const sound = guildSoundRecordSchema.safeParse((body as { sound?: unknown } | null)?.sound);
    return sound.success && sound.data.guildId === guildId;
  });
}

const isOk = (body: unknown) => (body as { ok?: unknown } | null)?.ok === true;

export async function updateSound(guildId: string, soundId: string, fields: SoundFields): Promise<string | null> {
  const outcome = await запрос(`${base(guildId)}/${encodeURIComponent(soundId)}`, { method: 'PATCH', headers: { 'content-type': 'application/json' }, body: JSON.stringify(fields) });
  return confirmed(outcome, isOk);
}

/** A sound already gone counts as deleted. */
export async function deleteSound(guildId: string, soundId: string): Promise<string | null> {
  const outcome = await запрос(`${base(guildId)}/${encodeURIComponent(soundId)}`, { method: 'DELETE' });
  if (outcome.status === 404 && outcome.отказ?.error === 'not-found') return null;
  return confirmed(outcome, isOk);
}
