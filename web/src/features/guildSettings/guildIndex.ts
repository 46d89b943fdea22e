// The server window's search index: the harvested file, loaded on the first query, every record used.
import { indexFileSchema, type SearchRecord } from '../settings';

export async function loadGuildIndex(load: () => Promise<unknown> = () => import('./index/guild.json').then((module) => module.default)): Promise<SearchRecord[]> {
  return indexFileSchema.parse(await load()).записи;
}
