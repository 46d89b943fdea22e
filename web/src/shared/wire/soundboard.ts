// The soundboard's records as the service projects them: one sound, a server's set, the pages of
// "mine" and of entrance choices. A record must also pass the editing rules the service applies.
import { z } from 'zod';
import { потолокСамыйЩедрый } from '../ceilings';
import { soundEmojiSchema, soundUrlSchema } from '../vocabularies';
import { чистоеИмя } from '../text';
import { codePoints, uploadPathSchema } from './common';
import { userId } from './people';

const SEGMENT_MIN_MS = 200;
const SEGMENT_MAX_MS = 5200;
const SOURCE_MAX_MS = 600_000;
export const MINE_PAGE_MAX = 4000;
export const SOUNDS_PER_GUILD_MAX = (): number => потолокСамыйЩедрый('звуков на сервер');

const soundFields = {
  id: z.string().min(3).max(40),
  guildId: z.string().min(1).max(32),
  name: z.string().max(64),
  emoji: soundEmojiSchema.nullable(),
  emojiUrl: uploadPathSchema.nullable(),
  volume: z.number().finite(),
  url: soundUrlSchema,
  startMs: z.number().int().min(0),
  durationMs: z.number().int().gt(0),
};

type SoundShape = { name: string; volume: number; startMs: number; durationMs: number };
const editable = (sound: SoundShape): boolean => {
  const name = чистоеИмя(sound.name);
  const end = sound.startMs + sound.durationMs;
  return (
    name === sound.name &&
    codePoints(name) >= 2 &&
    codePoints(name) <= 32 &&
    sound.volume >= 0 &&
    sound.volume <= 1 &&
    sound.startMs <= SOURCE_MAX_MS &&
    end >= 1 &&
    end <= SOURCE_MAX_MS &&
    sound.durationMs >= SEGMENT_MIN_MS &&
    sound.durationMs <= SEGMENT_MAX_MS
  );
};

export const soundRecordSchema = z.strictObject(soundFields).refine(editable);
export const guildSoundRecordSchema = z
  .strictObject({ ...soundFields, createdBy: userId.nullable(), createdAt: z.string().refine((text) => !Number.isNaN(Date.parse(text))), frozen: z.boolean() })
  .refine(editable);
export type SoundRecord = z.infer<typeof soundRecordSchema>;
export type GuildSoundRecord = z.infer<typeof guildSoundRecordSchema>;

const uniqueIds = (sounds: readonly { id: string }[]) => new Set(sounds.map((sound) => sound.id)).size === sounds.length;

/** A server's set: every sound of that server, ids unique, within the most generous ceiling. */
export const guildSoundSetSchema = (guildId: string) =>
  z
    .strictObject({ sounds: z.array(guildSoundRecordSchema), max: z.number().int().min(0) })
    .refine((set) => set.sounds.length <= SOUNDS_PER_GUILD_MAX() && set.max <= SOUNDS_PER_GUILD_MAX())
    .refine((set) => uniqueIds(set.sounds) && set.sounds.every((sound) => sound.guildId === guildId));

const cursor = z.string().max(512).regex(/^[A-Za-z0-9_-]+$/);
export const mineSoundPageSchema = z.strictObject({ sounds: z.array(soundRecordSchema).max(MINE_PAGE_MAX), next: cursor.nullable() });

