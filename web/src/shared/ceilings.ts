// The one table of countable ceilings shared by page and service, with its live corrections.
import { THREAD_LIMITS } from './limits';
import { tellListeners } from './tellListeners';

export const ВЛАДЕЛЬЦЫ_ПОТОЛКОВ = ['человек', 'сервер'] as const;
export type CeilingOwner = (typeof ВЛАДЕЛЬЦЫ_ПОТОЛКОВ)[number];
export const УРОВНИ_ДОСТУПА = ['все', 'подписка'] as const;
export const УРОВНИ_СЕРВЕРА = ['без буста', 'буст 1', 'буст 2', 'буст 3'] as const;

type CeilingRow = { владелец: CeilingOwner; значения: readonly number[]; hard?: number };

// Values per level of the owner's ladder, base level first; every ladder is non-decreasing.
const CEILINGS: Record<string, CeilingRow> = {
  'ролей на сервер': { владелец: 'сервер', значения: [50, 50, 50, 50] },
  'фонов камеры на устройстве': { владелец: 'человек', значения: [6, 6] },
  'активных веток на сервер': { владелец: 'сервер', значения: Array(4).fill(THREAD_LIMITS.activePerGuild) },
  'активных веток на канал': { владелец: 'сервер', значения: Array(4).fill(THREAD_LIMITS.activePerChannel) },
  'участников в ветке': { владелец: 'сервер', значения: Array(4).fill(THREAD_LIMITS.members) },
  'серверов на человека': { владелец: 'человек', значения: [100, 100] },
  'каналов на сервер': { владелец: 'сервер', значения: [200, 200, 200, 200] },
  'разделов на сервер': { владелец: 'сервер', значения: [50, 50, 50, 50] },
  'приглашений на человека в сервере': { владелец: 'человек', значения: [25, 25] },
  'ролей на человека в сервере': { владелец: 'человек', значения: [10, 10] },
  'друзей': { владелец: 'человек', значения: [1000, 1000] },
  'заблокированных': { владелец: 'человек', значения: [1000, 1000] },
  'игнорируемых': { владелец: 'человек', значения: [1000, 1000] },
  'переписок на человека': { владелец: 'человек', значения: [1000, 2000] },
  'правок прав на канал': { владелец: 'сервер', значения: [50, 50, 50, 50] },
  'эмодзи на сервер': { владелец: 'сервер', значения: [50, 75, 100, 150] },
  'стикеров на сервер': { владелец: 'сервер', значения: [5, 15, 30, 60], hard: 120 },
  'звуков на сервер': { владелец: 'сервер', значения: [8, 24, 36, 48] },
  'избранных GIF на человека': { владелец: 'человек', значения: [250, 250], hard: 1000 },
  'реакций на сообщение': { владелец: 'сервер', значения: [20, 24, 28, 32] },
  'закреплённых в канале': { владелец: 'сервер', значения: [50, 75, 100, 150] },
  'человек в групповой переписке': { владелец: 'человек', значения: [10, 10] },
  'вариантов в опросе': { владелец: 'человек', значения: [10, 10] },
  'людей в голосовом канале': { владелец: 'сервер', значения: [30, 30, 30, 30] },
  'мест пересылки за раз': { владелец: 'человек', значения: [5, 5] },
  'игр в списке недавних': { владелец: 'человек', значения: [3, 3] },
  'рамок аватара в наборе': { владелец: 'человек', значения: [28, 28] },
  'символов в сообщении': { владелец: 'человек', значения: [4000, 7000], hard: 8000 },
  'мегабайт на файл': { владелец: 'человек', значения: [40, 100], hard: 100 },
  'вложений в сообщении': { владелец: 'человек', значения: [10, 10], hard: 20 },
};

export const CEILING_KEYS: readonly string[] = Object.keys(CEILINGS);

export const НЕ_ПРОДАЁТСЯ: ReadonlySet<string> = new Set([
  'серверов на человека',
  'друзей',
  'человек в групповой переписке',
  'людей в голосовом канале',
]);
export const НЕ_ПРАВИТСЯ_ПАНЕЛЬЮ: ReadonlyMap<string, string> = new Map([
  ['людей в голосовом канале', 'то же число стоит в deploy/livekit.yaml (room.max_participants). SFU держит его сам, и меньшее победит молча — менять только выкатом'],
]);
export const БЕЗ_ЛИЧНОЙ_ПРАВКИ: ReadonlyMap<string, string> = new Map([
  ['рамок аватара в наборе', 'ключ считает размер набора рамок — он один на всех; право носить рамку живёт в frames'],
]);

export const ВЛАДЕЛЕЦ_ПОТОЛКА: Readonly<Record<string, CeilingOwner>> = Object.fromEntries(
  Object.entries(CEILINGS).map(([key, row]) => [key, row.владелец]),
);
export const ЖЁСТКИЙ_ПРЕДЕЛ: Readonly<Record<string, number>> = Object.fromEntries(
  Object.entries(CEILINGS)
    .filter(([, row]) => row.hard !== undefined)
    .map(([key, row]) => [key, row.hard as number]),
);

export function уровниДля(key: string): readonly string[] {
  return Object.hasOwn(CEILINGS, key) && CEILINGS[key].владелец === 'сервер' ? УРОВНИ_СЕРВЕРА : УРОВНИ_ДОСТУПА;
}

export function базовыйУровень(key: string): string {
  return уровниДля(key)[0];
}

export function уровеньСуществует(level: string): boolean {
  return (УРОВНИ_ДОСТУПА as readonly string[]).includes(level);
}

/** Rank of `a` at least that of `b` on the person ladder; an unknown level ranks below every known one. */
export function уровеньНеНиже(a: string, b: string): boolean {
  const rank = (level: string) => (УРОВНИ_ДОСТУПА as readonly string[]).indexOf(level);
  return rank(a) >= rank(b);
}

export function уровеньПодходит(key: string, level: string): boolean {
  return Object.hasOwn(CEILINGS, key) && уровниДля(key).includes(level);
}

/** The value in code (the table) on a level of the key's ladder. */
export function вКоде(key: string, level: string): number | undefined {
  const row = Object.hasOwn(CEILINGS, key) ? CEILINGS[key] : undefined;
  const index = уровниДля(key).indexOf(level);
  return row && index >= 0 ? row.значения[index] : undefined;
}

/** ПОТОЛКИ: the table as {key: {level: value}} on the code's values. */
export const ПОТОЛКИ: Readonly<Record<string, Readonly<Record<string, number>>>> = Object.freeze(
  Object.fromEntries(
    Object.entries(CEILINGS).map(([key, row]) => [
      key,
      Object.freeze(Object.fromEntries(уровниДля(key).map((level, index) => [level, row.значения[index]]))),
    ]),
  ),
);

export interface CeilingMismatch {
  ключ: string;
  уровень: string;
  значение: number;
}

let overrides = new Map<string, number>();
let version = 0;
const listeners = new Set<() => void>();

const slot = (key: string, level: string) => `${key}|${level}`;

export function потолок(key: string, level?: string): number {
  const at = level ?? базовыйУровень(key);
  return overrides.get(slot(key, at)) ?? (вКоде(key, at) as number);
}

export function потолокСамыйЩедрый(key: string): number {
  return Math.max(...уровниДля(key).map((level) => потолок(key, level)));
}

/**
 * The person's own limit: a personal ceiling when it is a whole number from 1 up to what a form
 * may carry (a larger one is a bad record and reads as that bound), else the ladder's value at
 * their level, the base level for a level not on the key's ladder.
 */
export function мойПотолок(key: string, level: string | null | undefined, personal?: Record<string, unknown> | null): number {
  const own = personal?.[key];
  if (typeof own === 'number' && Number.isSafeInteger(own) && own >= 1 && Object.hasOwn(CEILINGS, key)) return Math.min(own, пределФормы(key));
  if (level && уровеньПодходит(key, level)) return потолок(key, level);
  return потолок(key);
}

/** The first level above `level` whose value is larger, and that value; null when none gives more. */
export function путьВыше(key: string, level?: string): { уровень: string; станет: number } | null {
  const ladder = уровниДля(key);
  const from = level ?? базовыйУровень(key);
  const now = потолок(key, from);
  for (const higher of ladder.slice(ladder.indexOf(from) + 1)) {
    const value = потолок(key, higher);
    if (value > now) return { уровень: higher, станет: value };
  }
  return null;
}

export function пределПравки(key: string, value: number): number {
  return ЖЁСТКИЙ_ПРЕДЕЛ[key] ?? value * 10;
}

export function пределФормы(key: string): number {
  if (ВЛАДЕЛЕЦ_ПОТОЛКА[key] === 'сервер') return потолокСамыйЩедрый(key);
  return пределПравки(key, Math.max(...CEILINGS[key].значения));
}

const ladderText = (key: string) => уровниДля(key).join(' → ');

export function почемуНельзяОтклонение(item: CeilingMismatch): string | null {
  // Entries come from the wire: anything that is not a record reads as an unknown key.
  const { ключ: key, уровень: level, значение: value } = (item !== null && typeof item === 'object' ? item : {}) as Partial<CeilingMismatch>;
  if (typeof key !== 'string' || !Object.hasOwn(CEILINGS, key)) return `нет такого потолка: «${String(key)}»`;
  if (typeof level !== 'string' || !уровеньПодходит(key, level)) {
    const owner = ВЛАДЕЛЕЦ_ПОТОЛКА[key] === 'сервер' ? 'СЕРВЕРА' : 'ЧЕЛОВЕКА';
    return `нет такого уровня: «${String(level)}». «${key}» — потолок ${owner}, его лестница: ${ladderText(key)}`;
  }
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value <= 0) {
    return `значение должно быть целым и больше нуля, а не «${String(value)}»`;
  }
  const notLive = НЕ_ПРАВИТСЯ_ПАНЕЛЬЮ.get(key);
  if (notLive) return `«${key}» панелью не правится: ${notLive}`;
  const inCode = вКоде(key, level) as number;
  if (value < inCode) {
    return `понижать нельзя: «${key}» на уровне «${level}» в коде ${inCode}, а просят ${value}. Понижение отбирает у живых людей то, что у них уже есть`;
  }
  const cap = пределПравки(key, inCode);
  if (value > cap) {
    return ЖЁСТКИЙ_ПРЕДЕЛ[key] === undefined
      ? `слишком высоко: «${key}» в коде ${inCode}, потолок правки — ${cap} (вдесятеро). Похоже на лишний ноль; надо больше — правь код`
      : `слишком высоко: у «${key}» предел правки ${cap} — выше не пропустит труба или экран`;
  }
  return null;
}

/** A set replaces every deviation, so it is judged on its own against the code values. */
export function почемуНельзяНабор(list: readonly CeilingMismatch[]): string[] {
  const itemRefusals = list.map(почемуНельзяОтклонение).filter((text): text is string => text !== null);
  if (itemRefusals.length > 0) return itemRefusals;
  const planned = new Map(list.map((item) => [slot(item.ключ, item.уровень), item.значение]));
  const value = (key: string, level: string) => planned.get(slot(key, level)) ?? (вКоде(key, level) as number);
  const refusals: string[] = [];
  for (const key of CEILING_KEYS) {
    const levels = уровниДля(key);
    const values = levels.map((level) => value(key, level));
    if (НЕ_ПРОДАЁТСЯ.has(key) && new Set(values).size > 1) {
      refusals.push(`§18.6: «${key}» продавать нельзя вовсе, а получилось ${values.join(' / ')} по уровням`);
    }
    for (let i = 1; i < levels.length; i += 1) {
      if (values[i] < values[i - 1]) {
        const [a, b] = [levels[i - 1], levels[i]];
        refusals.push(
          `«${key}»: уровень «${b}» получился ниже «${a}» (${values[i]} < ${values[i - 1]}). Поднимать «${a}» надо ВМЕСТЕ с «${b}» — одним набором, а не по строке`,
        );
      }
    }
  }
  return refusals;
}

export function применитьОтклонения(list: readonly CeilingMismatch[]): string[] {
  const refusals = почемуНельзяНабор(list);
  if (refusals.length > 0) return refusals;
  const before = JSON.stringify(действующиеПотолки());
  overrides = new Map(list.map((item) => [slot(item.ключ, item.уровень), item.значение]));
  if (JSON.stringify(действующиеПотолки()) !== before) notify();
  return [];
}

function notify() {
  version += 1;
  tellListeners(listeners);
}

export function почемуНельзяЛичное(key: string, value: unknown): string | null {
  if (!Object.hasOwn(CEILINGS, key)) return `нет такого потолка: «${key}»`;
  if (ВЛАДЕЛЕЦ_ПОТОЛКА[key] === 'сервер') return `«${key}» — потолок сервера, а не человека: его задаёт ступень сервера`;
  const noPersonal = БЕЗ_ЛИЧНОЙ_ПРАВКИ.get(key);
  if (noPersonal) return `«${key}» лично не правится: ${noPersonal}`;
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 1) {
    return `значение должно быть целым и больше нуля, а не «${String(value)}»`;
  }
  const cap = пределФормы(key);
  if (value > cap) {
    return ЖЁСТКИЙ_ПРЕДЕЛ[key] === undefined
      ? `выше ${cap} нельзя: у «${key}» это вдесятеро против самой щедрой ступени — похоже на лишний ноль`
      : `выше ${cap} нельзя: у «${key}» это предел трубы или экрана — больше не пропустит сама система`;
  }
  return null;
}

export function почемуНельзяПонизить(list: readonly CeilingMismatch[], current: (key: string, level: string) => number): string[] {
  return list.flatMap((item) => {
    const now = current(item.ключ, item.уровень);
    return Number.isFinite(now) && now > item.значение
      ? [
          `понижать нельзя: «${item.ключ}» на уровне «${item.уровень}» сейчас действует ${now}, а просят ${item.значение}. Понижение отбирает у живых людей то, что у них уже есть`,
        ]
      : [];
  });
}

export function нижеКода(item: CeilingMismatch): number | null {
  const inCode = вКоде(item.ключ, item.уровень);
  return inCode !== undefined && item.значение < inCode ? inCode : null;
}

export function действующиеПотолки(): Record<string, Record<string, number>> {
  return Object.fromEntries(
    CEILING_KEYS.map((key) => [key, Object.fromEntries(уровниДля(key).map((level) => [level, потолок(key, level)]))]),
  );
}

export function отклоненияПотолков(): CeilingMismatch[] {
  return CEILING_KEYS.flatMap((key) =>
    уровниДля(key).flatMap((level) => {
      const value = overrides.get(slot(key, level));
      return value !== undefined && value !== вКоде(key, level) ? [{ ключ: key, уровень: level, значение: value }] : [];
    }),
  );
}

export function сброситьОтклонения(): void {
  const changed = отклоненияПотолков().length > 0;
  overrides = new Map();
  if (changed) notify();
}

export function ceilingPolicyVersion(): number {
  return version;
}

export function subscribeCeilingPolicy(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const CAPABILITY = /^[a-z][a-z0-9-]{0,31}$/;

export function parseClientCapabilities(value: unknown): Set<string> {
  const raw = typeof value === 'string' ? value.slice(0, 512).split(',') : Array.isArray(value) ? value.slice(0, 16) : [];
  const out = new Set<string>();
  for (const entry of raw) {
    if (typeof entry !== 'string') continue;
    const token = entry.trim();
    if (CAPABILITY.test(token) && out.size < 16) out.add(token);
  }
  return out;
}

