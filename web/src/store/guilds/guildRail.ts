// Changes of the server rail: reordering, folders made and dissolved, and the rail kept in step
// with the guilds the person is in.
import { RAIL_FOLDER_LIMIT, railGuildIds, type GuildRail, type RailFolder, type RailGuild, type RailNode } from '../../shared/wire/guildRail';

export const FULL_FOLDER_TEXT = 'В папке может быть не больше 100 серверов.';
export const NEW_FOLDER_NAME = 'Папка серверов';

export const railNodeKey = (node: RailNode): string => `${node.kind}:${node.id}`;

export function folderForGuild(rail: readonly RailNode[], id: string): RailFolder | undefined {
  return rail.find((node): node is RailFolder => node.kind === 'folder' && node.guildIds.includes(id));
}

/** Takes a server out of wherever it stands; an emptied folder disappears. */
function without(rail: readonly RailNode[], guildId: string): RailNode[] {
  const out: RailNode[] = [];
  for (const node of rail) {
    if (node.kind === 'guild') {
      if (node.id !== guildId) out.push(node);
    } else if (node.guildIds.includes(guildId)) {
      const rest = node.guildIds.filter((id) => id !== guildId);
      if (rest.length > 0) out.push({ ...node, guildIds: rest });
    } else out.push(node);
  }
  return out;
}

function intoFolder(rail: RailNode[], folderId: string, guildId: string, nextTo?: { id: string; after: boolean }): RailNode[] {
  return rail.map((node) => {
    if (node.kind !== 'folder' || node.id !== folderId) return node;
    if (node.guildIds.length >= RAIL_FOLDER_LIMIT) throw new Error(FULL_FOLDER_TEXT);
    const ids = [...node.guildIds];
    const at = nextTo ? ids.indexOf(nextTo.id) : -1;
    if (at < 0) ids.push(guildId);
    else ids.splice(nextTo!.after ? at + 1 : at, 0, guildId);
    return { ...node, guildIds: ids };
  });
}

function findKey(rail: readonly RailNode[], key: string): { top: number; folder?: RailFolder } | null {
  const [kind, ...rest] = key.split(':');
  const id = rest.join(':');
  for (let i = 0; i < rail.length; i += 1) {
    const node = rail[i];
    if (node.kind === kind && node.id === id) return { top: i };
    if (kind === 'guild' && node.kind === 'folder' && node.guildIds.includes(id)) return { top: i, folder: node };
  }
  return null;
}

const idOf = (key: string) => key.slice(key.indexOf(':') + 1);

export function reorderGuildRail(rail: GuildRail, fromKey: string, toKey: string, side: string): GuildRail {
  if (fromKey === toKey) return rail;
  const from = findKey(rail, fromKey);
  const to = findKey(rail, toKey);
  if (!from || !to) return rail;
  const after = side === 'after';
  const fromNode: RailNode = from.folder ? { kind: 'guild', id: idOf(fromKey) } : rail[from.top];
  if (fromNode.kind === 'guild' && to.folder) {
    return intoFolder(without(rail, fromNode.id), to.folder.id, fromNode.id, { id: idOf(toKey), after });
  }
  const targetTop = rail[to.top];
  const rest = fromNode.kind === 'guild' ? without(rail, fromNode.id) : rail.filter((node) => node !== fromNode);
  const at = rest.findIndex((node) => node.kind === targetTop.kind && node.id === targetTop.id);
  if (at < 0) return rail;
  rest.splice(after ? at + 1 : at, 0, fromNode);
  return rest;
}

export function moveGuildToFolder(rail: GuildRail, guildId: string, folderId: string): GuildRail {
  const folder = rail.find((node): node is RailFolder => node.kind === 'folder' && node.id === folderId);
  if (!folder || folder.guildIds.includes(guildId) || !railGuildIds(rail).includes(guildId)) return rail;
  return intoFolder(without(rail, guildId), folderId, guildId);
}

export function combineGuildRail(rail: GuildRail, fromKey: string, toKey: string, newFolderId: string): GuildRail {
  if (!fromKey.startsWith('guild:') || fromKey === toKey) return rail;
  const dragged = idOf(fromKey);
  if (toKey.startsWith('folder:')) return moveGuildToFolder(rail, dragged, idOf(toKey));
  const to = findKey(rail, toKey);
  if (!to || !railGuildIds(rail).includes(dragged)) return rail;
  if (to.folder) return moveGuildToFolder(rail, dragged, to.folder.id);
  const target = idOf(toKey);
  const rest = without(rail, dragged);
  return rest.map((node) =>
    node.kind === 'guild' && node.id === target
      ? { kind: 'folder', id: newFolderId, name: NEW_FOLDER_NAME, color: null, collapsed: true, guildIds: [target, dragged] }
      : node,
  );
}

export function detachRailGuild(rail: GuildRail, guildId: string): GuildRail {
  const index = rail.findIndex((node) => node.kind === 'folder' && node.guildIds.includes(guildId));
  if (index < 0) return rail;
  const folder = rail[index] as RailFolder;
  const rest = folder.guildIds.filter((id) => id !== guildId);
  const out = [...rail];
  const guild: RailGuild = { kind: 'guild', id: guildId };
  if (rest.length === 0) out.splice(index, 1, guild);
  else out.splice(index, 1, { ...folder, guildIds: rest }, guild);
  return out;
}

export function dissolveGuildFolder(rail: GuildRail, folderId: string): GuildRail {
  const index = rail.findIndex((node) => node.kind === 'folder' && node.id === folderId);
  if (index < 0) return rail;
  const folder = rail[index] as RailFolder;
  const out = [...rail];
  out.splice(index, 1, ...folder.guildIds.map((id): RailGuild => ({ kind: 'guild', id })));
  return out;
}

export function normalizeGuildRail(rail: GuildRail, guildIds: readonly string[]): GuildRail {
  const mine = new Set(guildIds);
  const seen = new Set<string>();
  const keep = (id: string) => {
    if (!mine.has(id) || seen.has(id)) return false;
    seen.add(id);
    return true;
  };
  const out: RailNode[] = [];
  for (const node of rail) {
    if (node.kind === 'guild') {
      if (keep(node.id)) out.push(node);
    } else {
      const ids = node.guildIds.filter(keep);
      if (ids.length > 0) out.push({ ...node, guildIds: ids });
    }
  }
  for (const id of guildIds) {
    if (seen.has(id)) continue;
    out.push({ kind: 'guild', id });
    seen.add(id);
  }
  return out;
}

