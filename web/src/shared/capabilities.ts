// The person features and the level of the person ladder each is open from, with the live level
// policy the service publishes. The policy only ever moves a feature towards free access: what was
// given away free stays free (the ratchet), and a few qualities may never be sold at all.
import { уровеньНеНиже, уровеньСуществует } from './ceilings';
import { tellListeners } from './tellListeners';

export interface Capability {
  ключ: string;
  что: string;
  видно: string;
  уровень: string;
  состояние: 'есть' | 'нет';
}

const row = (ключ: string, что: string, видно: string, уровень: string, состояние: 'есть' | 'нет' = 'есть'): Capability => ({ ключ, что, видно, уровень, состояние });
const CARD = 'всем, кто открыл карточку';

export const ВОЗМОЖНОСТИ: readonly Capability[] = Object.freeze([
  row('анимированная аватарка', 'Анимация аватара в профиле: вращение, покачивание и пульс', 'тем, кому открыт полный профиль', 'подписка'),
  row('значок подписчика', 'Значок подписчика у имени', 'всем', 'подписка'),
  row('свои эмодзи в любом сервере', 'Эмодзи с других серверов, включая анимированные', 'всем', 'подписка'),
  row('стикеры в любом сервере', 'Стикеры своих серверов в любом сервере и в личке', 'всем', 'подписка'),
  row('своя картинка фоном видео', 'Своя картинка фоном видео в звонке', 'всем в звонке', 'все'),
  row('свой звук входа в голосовой', 'Свой звук входа в голосовой', 'слышно всем в комнате', 'подписка'),
  row('звуки панели в любом сервере', 'Звуки своих серверов в любом голосовом', 'слышно всем в комнате', 'подписка'),
  row('баннер и цвет профиля', 'Баннер и цвет профиля', CARD, 'все'),
  row('подарить подписку', 'Подарить подписку другому', 'тому, кому подарили', 'подписка', 'нет'),
  row('личный тег', 'Личный тег рядом с именем', 'всем, в каждом сообщении', 'подписка', 'нет'),
  row('подложка имени', 'Подложка имени в списках', 'всем, кто видит ваше имя строкой', 'подписка'),
  row('рамка аватара', 'Рамка вокруг аватара', 'всем, кто видит ваше лицо: в ленте, в звонке, в списках, в карточке', 'подписка'),
  row('эффекты карточки профиля', 'Эффекты карточки профиля', CARD, 'подписка'),
  row('фон карточки профиля', 'Объёмный фон карточки профиля', CARD, 'подписка'),
  row('рамка карточки профиля', 'Рамка карточки профиля', CARD, 'подписка'),
  row('стиль ника', 'Стиль ника: шрифт, эффект и цвета', 'всем, кто видит ваше имя: в списках, в ленте, в карточке', 'подписка'),
  row('своя тема приложения', 'Своя тема оформления всего приложения', 'только вам', 'подписка', 'нет'),
  row('свой значок приложения', 'Свой значок приложения на рабочем столе', 'только вам', 'подписка', 'нет'),
  row('профиль на каждом сервере', 'Свой аватар, баннер и описание отдельно на каждом сервере', 'всем на этом сервере', 'подписка'),
  row('короткий адрес профиля', 'Короткий адрес профиля: адрес сервиса и ваше имя', 'всем, кому вы его дали', 'подписка', 'нет'),
  row('свой звук уведомления', 'Свой звук уведомления', 'только вам', 'подписка', 'нет'),
  row('анимированные реакции', 'Анимированные реакции', 'всем в канале', 'подписка', 'нет'),
  row('значок давности аккаунта', 'Значок давности аккаунта', CARD, 'подписка'),
]);

/** Released free for good: their level never moves away from "все". */
export const ОТДАНО_ДАРОМ: ReadonlySet<string> = new Set(['баннер и цвет профиля', 'своя картинка фоном видео']);

const BY_KEY = new Map(ВОЗМОЖНОСТИ.map((entry) => [entry.ключ, entry]));

// Only the keys whose live level differs from the code level.
let live = new Map<string, string>();
let version = 0;
const listeners = new Set<() => void>();

export const уровеньВозможности = (key: string): string | undefined => live.get(key) ?? BY_KEY.get(key)?.уровень;
export const freeCapabilityKeys = (): string[] =>
  ВОЗМОЖНОСТИ.filter((entry) => entry.состояние === 'есть' && уровеньВозможности(entry.ключ) === 'все').map((entry) => entry.ключ);

export function возможностьДоступна(key: string, personLevel: string): boolean {
  const entry = BY_KEY.get(key);
  return entry !== undefined && entry.состояние === 'есть' && уровеньНеНиже(personLevel, уровеньВозможности(key) as string);
}

export const capabilityLevelOverrides = (): { key: string; level: string }[] => [...live].map(([key, level]) => ({ key, level }));

export function capabilityReadOnlyReason(key: string): string | null {
  if (ОТДАНО_ДАРОМ.has(key)) return 'Уже выпущено бесплатно навсегда.';
  if (key === 'значок подписчика') return 'Знак подтверждает действующую подписку. Он не выдаётся без подписки.';
  if (key === 'свои эмодзи в любом сервере') return 'Отправка эмодзи с другого сервера требует подписки и разрешения канала.';
  if (BY_KEY.get(key)?.состояние === 'нет') return 'Возможность ещё не выпущена. Уровень меняется вместе с реализацией её доступа.';
  return null;
}

/** The keys of `free` whose entry in `table` is gated above "все". */
export function нарушенияХраповика(table: readonly Capability[] = ВОЗМОЖНОСТИ, free: ReadonlySet<string> = ОТДАНО_ДАРОМ): string[] {
  return [...free].filter((key) => {
    const entry = table.find((item) => item.ключ === key);
    return entry !== undefined && entry.уровень !== 'все';
  });
}

interface LevelEntry {
  key: string;
  level: string;
}
const entryOf = (value: unknown): Partial<LevelEntry> => (value !== null && typeof value === 'object' ? (value as Partial<LevelEntry>) : {});
const known = (key: unknown, level: unknown): key is string => typeof key === 'string' && BY_KEY.has(key) && typeof level === 'string' && уровеньСуществует(level);

/** A published policy split into the differences it makes and the texts of the entries refused. */
export function splitCapabilityLevels(list: readonly unknown[]): { next: Map<string, string>; errors: string[] } {
  const next = new Map<string, string>();
  const seen = new Set<string>();
  const errors: string[] = [];
  for (const item of list) {
    const { key, level } = entryOf(item);
    if (!known(key, level)) {
      errors.push(`«${String(key)}»: неизвестная возможность или уровень.`);
      continue;
    }
    if (seen.has(key)) {
      errors.push(`«${key}»: повторяющийся ключ.`);
      continue;
    }
    seen.add(key);
    const code = BY_KEY.get(key)?.уровень as string;
    const reason = capabilityReadOnlyReason(key);
    if (reason !== null && level !== code) {
      errors.push(`«${key}»: ${reason}`);
      continue;
    }
    if (code === 'все' && level !== 'все') {
      errors.push(`«${key}»: уже бесплатно в коде, бесплатное не отнимается.`);
      continue;
    }
    if (level !== code) next.set(key, level as string);
  }
  return { next, errors };
}

/** The valid entries take effect even when others are refused; keys not named return to their code level. */
export function applyCapabilityLevels(list: readonly unknown[]): string[] {
  const { next, errors } = splitCapabilityLevels(list);
  const changed = next.size !== live.size || [...next].some(([key, level]) => live.get(key) !== level);
  live = next;
  if (changed) {
    version += 1;
    tellListeners(listeners);
  }
  return errors;
}

/** An editor's proposed changes checked against the live list. */
export function validateCapabilityChanges(changes: readonly unknown[], current: readonly LevelEntry[]): string[] {
  const errors: string[] = [];
  const seen = new Set<string>();
  for (const item of changes) {
    const { key, level } = entryOf(item);
    if (!known(key, level)) {
      errors.push('Неизвестная возможность или уровень.');
      continue;
    }
    if (seen.has(key)) errors.push(`«${key}»: повторяющийся ключ.`);
    seen.add(key);
    const reason = capabilityReadOnlyReason(key);
    if (reason !== null) {
      errors.push(`«${key}»: ${reason}`);
      continue;
    }
    const now = current.find((entry) => entry.key === key)?.level ?? BY_KEY.get(key)?.уровень;
    if (now === 'все' && level !== 'все') errors.push(`«${key}»: уже отданное бесплатно остаётся бесплатным навсегда.`);
  }
  return errors;
}

export const capabilityPolicyVersion = (): number => version;

export function subscribeCapabilityPolicy(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
