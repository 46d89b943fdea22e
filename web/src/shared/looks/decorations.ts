// Single look items by kind, as pickers, the shelf of withdrawn items and the console name them.
import { КОЛЛЕКЦИИ } from './collections';
import { РАМКИ } from './frames';
import { ПОДЛОЖКИ } from './nameplates';
import { ПАЛИТРЫ_НИКА, OWN_COLOURS, ШРИФТЫ_НИКА, ЭФФЕКТЫ_НИКА } from './nickStyle';

export const ВИДЫ_УКРАШЕНИЙ = ['frame', 'nameplate', 'nameFont', 'nameEffect', 'namePalette', 'profileBg', 'profileEffect', 'profileFrame'] as const;
export type DecorKind = (typeof ВИДЫ_УКРАШЕНИЙ)[number];
export const НАЗВАНИЕ_ВИДА: Readonly<Record<DecorKind, string>> = Object.freeze({
  frame: 'Рамка аватара',
  nameplate: 'Подложка имени',
  nameFont: 'Стиль ника — шрифт',
  nameEffect: 'Стиль ника — эффект',
  namePalette: 'Стиль ника — палитра',
  profileBg: 'Фон карточки',
  profileEffect: 'Эффект карточки',
  profileFrame: 'Рамка карточки',
});
export const СВОЁ_УКРАШЕНИЕ = 'custom';
export interface DecorItem {
  вид: DecorKind;
  вещь: string;
}
type Choice = { ключ: string; имя: string };

const choices = (list: readonly Choice[]): Choice[] => list.map(({ ключ, имя }) => ({ ключ, имя }));

export const видУкрашения = (kind: unknown): kind is DecorKind => (ВИДЫ_УКРАШЕНИЙ as readonly unknown[]).includes(kind);

export function наборВида(kind: DecorKind): Choice[] {
  switch (kind) {
    case 'frame': return choices(РАМКИ);
    case 'nameplate': return choices(ПОДЛОЖКИ);
    case 'nameFont': return choices(ШРИФТЫ_НИКА);
    case 'nameEffect': return choices(ЭФФЕКТЫ_НИКА);
    case 'namePalette': return [...choices(ПАЛИТРЫ_НИКА), { ключ: СВОЁ_УКРАШЕНИЕ, имя: OWN_COLOURS }];
    case 'profileBg': return [...choices(КОЛЛЕКЦИИ), { ключ: СВОЁ_УКРАШЕНИЕ, имя: 'Своя тема' }];
    default: return choices(КОЛЛЕКЦИИ);
  }
}

export const вещьНабора = (kind: DecorKind, key: string): Choice | null => наборВида(kind).find((entry) => entry.ключ === key) ?? null;

export function вещьИзЗначения(kind: DecorKind, value: string): string {
  if (kind === 'namePalette' && value.startsWith('#')) return СВОЁ_УКРАШЕНИЕ;
  if (kind === 'profileBg' && value.startsWith('theme:')) return СВОЁ_УКРАШЕНИЕ;
  return value;
}

type LookFields = Partial<Record<'frame' | 'nameplate' | 'nameStyle' | 'profileBg' | 'profileEffect' | 'profileFrame', string | null>>;

/** The items a look wears, in kind order; empty fields wear nothing. */
export function вещиПолей(look: LookFields): DecorItem[] {
  const items: DecorItem[] = [];
  const add = (вид: DecorKind, value: string | null | undefined) => {
    if (value) items.push({ вид, вещь: вещьИзЗначения(вид, value) });
  };
  add('frame', look.frame);
  add('nameplate', look.nameplate);
  const [font, effect, palette] = look.nameStyle ? look.nameStyle.split(':') : [];
  add('nameFont', font);
  add('nameEffect', effect);
  add('namePalette', palette);
  add('profileBg', look.profileBg);
  add('profileEffect', look.profileEffect);
  add('profileFrame', look.profileFrame);
  return items;
}

export const ключПолки = (kind: DecorKind, item: string): string => `${kind}\u0000${item}`;

/** The first withdrawn item the new look puts on that the old one did not wear, or null. */
export function надеваетСнятое(before: LookFields, after: LookFields, isWithdrawn: (kind: DecorKind, item: string) => boolean): DecorItem | null {
  const worn = new Set(вещиПолей(before).map((item) => ключПолки(item.вид, item.вещь)));
  return вещиПолей(after).find((item) => isWithdrawn(item.вид, item.вещь) && !worn.has(ключПолки(item.вид, item.вещь))) ?? null;
}
