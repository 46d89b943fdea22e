// Name styles of roles: which styles a server's level unlocks, whether a style's colours stay readable,
// and the two highlight colours of the hologram.
import { УРОВНИ_СЕРВЕРА } from '../../shared/ceilings';
import { разобратьЦвет, худшийКонтрастРоли, яркостьЦвета, STYLE_NAMES, стильРоли } from '../../shared/wire/guilds';

export const СТИЛИ_РОЛИ = STYLE_NAMES;
export type RoleStyle = (typeof СТИЛИ_РОЛИ)[number];
export const СТИЛЬ_ПО_УМОЛЧАНИЮ: RoleStyle = 'одноцветный';
export const УРОВЕНЬ_ДЛЯ_СТИЛЯ: Readonly<Record<RoleStyle, (typeof УРОВНИ_СЕРВЕРА)[number]>> = {
  одноцветный: 'без буста',
  градиент: 'буст 1',
  голограмма: 'буст 2',
};

const rank = (level: unknown): number => Math.max(0, (УРОВНИ_СЕРВЕРА as readonly unknown[]).indexOf(level));

export const уровняХватает = (level: unknown, style: RoleStyle): boolean => rank(level) >= rank(УРОВЕНЬ_ДЛЯ_СТИЛЯ[style]);

export function действующийСтиль(style: unknown, level: unknown): RoleStyle {
  const chosen = стильРоли(style);
  return уровняХватает(level, chosen) ? chosen : СТИЛЬ_ПО_УМОЛЧАНИЮ;
}

export const нуженВторойЦвет = (style: unknown): boolean => стильРоли(style) === 'градиент';

export function концыСтиля(style: unknown, first: string | null, second: string | null | undefined): (string | null | undefined)[] {
  return нуженВторойЦвет(style) ? [first, second] : [first];
}

export function худшийКонтрастСтиля(style: unknown, first: string | null, second?: string | null): number {
  // An absent second colour does not lower the worst end.
  return Math.min(...концыСтиля(style, first, second).map((end) => (end === undefined || end === null ? Infinity : худшийКонтрастРоли(end))));
}

export function стильПолон(style: unknown, first: string | null | undefined, second: string | null | undefined): boolean {
  const name = стильРоли(style);
  if (name === 'одноцветный') return true;
  if (!разобратьЦвет(first)) return false;
  return name !== 'градиент' || разобратьЦвет(second) !== null;
}

function toHsl([r, g, b]: readonly number[]): [number, number, number] {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const min = Math.min(R, G, B);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return [0, 0, l];
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === R) h = (G - B) / d + (G < B ? 6 : 0);
  else if (max === G) h = (B - R) / d + 2;
  else h = (R - G) / d + 4;
  return [h / 6, s, l];
}

function fromHsl(h: number, s: number, l: number): [number, number, number] {
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + 12 * h) % 12;
    return Math.round((l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))) * 255);
  };
  return [channel(0), channel(8), channel(4)];
}

const hex = (rgb: readonly number[]) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

export function бликиГолограммы(colour: string | null | undefined): string[] {
  const rgb = разобратьЦвет(colour);
  if (!rgb) return [];
  const luminance = яркостьЦвета(rgb);
  const target = luminance + 0.35 * (1 - luminance);
  const [h, s, l] = toHsl(rgb);
  return [25, -25].map((offset) => {
    const shifted = fromHsl((((h + offset / 360) % 1) + 1) % 1, s, l);
    let mixed = shifted;
    for (let step = 0; яркостьЦвета(mixed) < target && step < 1; ) {
      step = Math.min(1, +(step + 0.02).toFixed(10));
      mixed = shifted.map((c) => Math.round(c + (255 - c) * step)) as [number, number, number];
    }
    return hex(mixed);
  });
}

interface StyledRole {
  style?: string;
  styleSaved?: string;
  [field: string]: unknown;
}

/** Rewrites a server's roles for its level: the managers' choice stays stored while the level is too low. */
export function rolesForLevel<R extends StyledRole>(roles: readonly R[], level: string | null | undefined): readonly R[] {
  let changed = false;
  const next = roles.map((role) => {
    const chosen = стильРоли(role.styleSaved ?? role.style);
    const inForce = действующийСтиль(chosen, level ?? 'без буста');
    const saved = chosen !== inForce ? chosen : undefined;
    if (role.style === inForce && role.styleSaved === saved) return role;
    changed = true;
    const copy: R = { ...role, style: inForce };
    if (saved === undefined) delete copy.styleSaved;
    else copy.styleSaved = saved;
    return copy;
  });
  return changed ? next : roles;
}

export interface NameStyle {
  цвет: string;
  стиль: RoleStyle;
  второй: string | null;
  блики: string[];
}

const styleCache = new Map<string, NameStyle>();

/** The record a role-coloured name is drawn with; none for a role without colour. */
export function roleNameStyle(role: { color: string | null; style?: string; colorSecondary?: string | null }): NameStyle | null {
  if (!role.color) return null;
  const стиль = стильРоли(role.style);
  const key = `${role.color}|${стиль}|${role.colorSecondary ?? ''}`;
  const known = styleCache.get(key);
  if (known) return known;
  if (styleCache.size >= 500) styleCache.clear();
  const record = { цвет: role.color, стиль, второй: role.colorSecondary ?? null, блики: стиль === 'голограмма' ? бликиГолограммы(role.color) : [] };
  styleCache.set(key, record);
  return record;
}
