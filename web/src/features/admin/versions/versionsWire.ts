// The versions tab's answers: the summary by client and the people of one version.
import { z } from 'zod';

const count = z.number().int().nonnegative();
const clients = z.object({ app: count, web: count });

export const versionRowSchema = z.object({ версия: z.string().max(200).nullable(), люди: count, вСети: count, месяц: count });
export type VersionRow = z.infer<typeof versionRowSchema>;
export const versionSummarySchema = z.object({ вСети: clients, app: z.array(versionRowSchema).max(500), web: z.array(versionRowSchema).max(500) });

export const versionPersonSchema = z.object({
  steamId64: z.string().min(1).max(64),
  name: z.string(),
  avatar: z.string().nullable(),
  online: z.boolean(),
  clients,
  username: z.string().nullable(),
  lastSeenAt: z.string().max(64).nullable(),
  appVersion: z.string().max(200).nullable(),
  webVersion: z.string().max(200).nullable(),
});
export type VersionPerson = z.infer<typeof versionPersonSchema>;
export const versionPeopleSchema = z.object({ люди: z.array(versionPersonSchema).max(500), всего: count });
