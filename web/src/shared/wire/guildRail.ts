// The person's ordered server rail with folders as settings store it, so every device shows the same.
import { z } from 'zod';

// eslint-disable-next-line no-control-regex -- folder names refuse control characters
const FOLDER_NAME_FORBIDDEN = /[\u0000-\u001F\u007F\u202A-\u202E\u2066-\u2069]/;
export const RAIL_FOLDER_LIMIT = 100;

const guildNode = z.strictObject({ kind: z.literal('guild'), id: z.string().min(1).max(64) });
const folderNode = z.strictObject({
  kind: z.literal('folder'),
  id: z.string().min(1).max(64),
  name: z.string().transform((text) => text.trim()).pipe(z.string().min(1).max(100)).refine((text) => !FOLDER_NAME_FORBIDDEN.test(text)),
  color: z.string().regex(/^#[0-9a-fA-F]{6}$/).nullable(),
  collapsed: z.boolean(),
  guildIds: z.array(z.string().min(1).max(64)).min(1).max(RAIL_FOLDER_LIMIT),
});

export type RailGuild = z.infer<typeof guildNode>;
export type RailFolder = z.infer<typeof folderNode>;
export type RailNode = RailGuild | RailFolder;
export type GuildRail = RailNode[];

export const guildRailSchema = z
  .array(z.discriminatedUnion('kind', [guildNode, folderNode]))
  .max(500)
  .superRefine((rail, ctx) => {
    const folders = rail.filter((node): node is RailFolder => node.kind === 'folder').map((node) => node.id);
    if (new Set(folders).size !== folders.length) ctx.addIssue({ code: 'custom', message: 'duplicate folder' });
    const guilds = railGuildIds(rail);
    if (new Set(guilds).size !== guilds.length) ctx.addIssue({ code: 'custom', message: 'duplicate guild' });
    if (guilds.length > 500) ctx.addIssue({ code: 'custom', message: 'too many guilds' });
  });

export function railGuildIds(rail: readonly RailNode[]): string[] {
  return rail.flatMap((node) => (node.kind === 'guild' ? [node.id] : node.guildIds));
}
