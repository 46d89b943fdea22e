// The rows of one kind's panel: every catalogue item (worn by nobody when the summary lacks it),
// then the summary's items the catalogue does not know, by how many wear them, largest first.
import { вещьНабора, наборВида, ключПолки, type DecorKind } from '../../../shared/looks';
import type { LooksSummary } from './looksWire';

export interface LookRow {
  вещь: string;
  имя: string;
  известна: boolean;
  профиль: number;
  погасло: number;
  серверы: number;
  снята: string | null;
}

export function lookRows(kind: DecorKind, summary: LooksSummary): LookRow[] {
  const counted = new Map(summary.строки.filter((row) => row.вид === kind).map((row) => [row.вещь, row]));
  const offShelf = new Map(summary.полка.map((entry) => [ключПолки(entry.вид, entry.вещь), entry.когда]));
  const items = [...наборВида(kind).map((entry) => entry.ключ), ...[...counted.keys()].filter((key) => вещьНабора(kind, key) === null)];
  const rows = items.map((key) => {
    const known = вещьНабора(kind, key);
    const row = counted.get(key);
    return { вещь: key, имя: known?.имя ?? `нет в наборе: ${key}`, известна: known !== null, профиль: row?.профиль ?? 0, погасло: row?.погасло ?? 0, серверы: row?.серверы ?? 0, снята: offShelf.get(ключПолки(kind, key)) ?? null };
  });
  // Array sort is stable: equal sums keep the catalogue's order.
  return rows.sort((a, b) => b.профиль + b.серверы - (a.профиль + a.серверы));
}

export const worn = (row: LookRow): boolean => row.профиль + row.серверы > 0;

/** The panel's title figures: people wearing, worn items of all, items off the shelves. */
export function panelFigures(rows: LookRow[]): { носят: number; надето: number; всего: number; снято: number } {
  const wornRows = rows.filter(worn);
  return { носят: wornRows.reduce((sum, row) => sum + row.профиль, 0), надето: wornRows.length, всего: rows.length, снято: rows.filter((row) => row.снята !== null).length };
}
