// The rows of one kind's panel: every catalogue item (worn by nobody when the summary lacks it),
// then the summary's items the catalogue does not know, by how many wear them, largest first.
import { вещьНабора, наборВида, ключПолки, type DecorKind } from '../../../shared/looks';
import type { LooksSummary } from './looksWire';

export interface LookRow {
  item: string;
  name: string;
  known: boolean;
  inProfiles: number;
  faded: number;
  inGuilds: number;
  offShelfSince: string | null;
}

export function lookRows(kind: DecorKind, summary: LooksSummary): LookRow[] {
  const counted = new Map(summary.строки.filter((row) => row.вид === kind).map((row) => [row.вещь, row]));
  const offShelf = new Map(summary.полка.map((entry) => [ключПолки(entry.вид, entry.вещь), entry.когда]));
  const items = [...наборВида(kind).map((entry) => entry.ключ), ...[...counted.keys()].filter((key) => вещьНабора(kind, key) === null)];
  const rows = items.map((key) => {
    const entry = вещьНабора(kind, key);
    const row = counted.get(key);
    return { item: key, name: entry?.имя ?? `нет в наборе: ${key}`, known: entry !== null, inProfiles: row?.профиль ?? 0, faded: row?.погасло ?? 0, inGuilds: row?.серверы ?? 0, offShelfSince: offShelf.get(ключПолки(kind, key)) ?? null };
  });
  // Array sort is stable: equal sums keep the catalogue's order.
  return rows.sort((a, b) => b.inProfiles + b.inGuilds - (a.inProfiles + a.inGuilds));
}

export const worn = (row: LookRow): boolean => row.inProfiles + row.inGuilds > 0;

/** The panel's title figures: people wearing in profiles, worn items of all, items off the shelves. */
export function panelFigures(rows: LookRow[]): { wearers: number; wornItems: number; items: number; offShelf: number } {
  const wornRows = rows.filter(worn);
  return { wearers: wornRows.reduce((sum, row) => sum + row.inProfiles, 0), wornItems: wornRows.length, items: rows.length, offShelf: rows.filter((row) => row.offShelfSince !== null).length };
}
