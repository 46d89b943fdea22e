// The runtime configuration as the service sends it, and the voice rooms of the voice tab.
import { z } from 'zod';

const entrySchema = z
  .object({
    key: z.string(),
    label: z.string(),
    value: z.union([z.number(), z.string()]),
    codeValue: z.union([z.number(), z.string()]),
    group: z.string().optional(),
    unit: z.string().optional(),
    readonlyReason: z.string().optional(),
    effect: z.string().optional(),
    state: z.string().optional(),
    audience: z.string().optional(),
    min: z.number().optional(),
    max: z.number().optional(),
    integer: z.boolean().optional(),
  })
  .refine((entry) => typeof entry.value === typeof entry.codeValue);
export type ConfigEntry = z.infer<typeof entrySchema>;

export const runtimeConfigSchema = z
  .object({ canEdit: z.boolean(), revision: z.string().regex(/^[0-9a-f]{64}$/), ignored: z.array(z.string()).optional(), entries: z.array(entrySchema) })
  .refine((config) => new Set(config.entries.map((entry) => entry.key)).size === config.entries.length);
export type RuntimeConfig = z.infer<typeof runtimeConfigSchema>;

export const configHistorySchema = z.object({
  rows: z.array(z.object({ id: z.string(), key: z.string(), value: z.union([z.string(), z.number()]), reason: z.string(), actorId: z.string(), changedAt: z.string() })),
  nextCursor: z.string().nullable(),
});

/** A switch: a numeric code value with the bounds 0 and 1 that is not declared fractional. */
export const isSwitch = (entry: ConfigEntry): boolean => typeof entry.codeValue === 'number' && entry.min === 0 && entry.max === 1 && entry.integer !== false;

const person = z.object({ id: z.string(), name: z.string(), avatar: z.string().nullable(), muted: z.boolean(), deafened: z.boolean(), sharing: z.boolean(), cam: z.boolean(), clients: z.object({ app: z.number(), web: z.number() }) });
export const voiceRoomsSchema = z.object({
  rooms: z.array(z.object({ channelId: z.string(), channelName: z.string().nullable(), guildName: z.string().nullable(), dm: z.boolean(), kind: z.string().optional(), groupName: z.string().nullable().optional(), count: z.number().int().nonnegative(), users: z.array(person) })),
});
