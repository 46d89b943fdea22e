// Guild event state changes, the next occurrence of a rule and the Russian labels of the rules.
import { dateExists, GUILD_EVENT_WEEKDAYS, sameSet, SUPPORTED_DAY_SETS, type Recurrence, type Weekday } from '../../shared/wire/guildEventSchedule';
import { dayNumber, fromDayNumber, untilDay, местноеВМгновение, местныеЧасти, номерНедели } from '../../shared/guildEventTime';

export { isKnownTimeZone, местноеВМгновение, местныеЧасти, номерНедели, повторСовпадаетСНачалом } from '../../shared/guildEventTime';

const DAY_SET_LABELS = [
  'Каждый будний день (с понедельника по пятницу)',
  'Со вторника по субботу',
  'С воскресенья по четверг',
  'По пятницам и субботам',
  'По выходным (суббота и воскресенье)',
  'По воскресеньям и понедельникам',
];

export function следующееВхождение(rule: Recurrence, startsAt: string, zone: string, after: number): number | null {
  const start = местныеЧасти(Date.parse(startsAt), zone);
  const A = dayNumber(start.year, start.month, start.day);
  const U = untilDay(rule);
  const afterParts = местныеЧасти(after, zone);
  const C = Math.max(A, dayNumber(afterParts.year, afterParts.month, afterParts.day) - 1);
  const at = (n: number) => {
    const p = fromDayNumber(n);
    return местноеВМгновение({ year: p.year, month: p.month, day: p.day, hour: start.hour, minute: start.minute }, zone);
  };
  const consider = (n: number): number | null | undefined => {
    if (U !== null && n > U) return null;
    const instant = at(n);
    return instant > after ? instant : undefined;
  };
  if (rule.frequency === 'daily' || rule.frequency === 'weekly') {
    const step = rule.frequency === 'daily' ? 1 : 7 * rule.interval;
    let n = rule.frequency === 'daily' ? C : A + Math.ceil((C - A) / step) * step;
    for (let tries = 0; tries < 3000; tries += 1, n += step) {
      if (rule.frequency === 'daily' && rule.weekdays && !rule.weekdays.includes(GUILD_EVENT_WEEKDAYS[fromDayNumber(n).weekday])) continue;
      const result = consider(n);
      if (result !== undefined) return result;
    }
    return null;
  }
  if (rule.frequency === 'monthly') {
    const c = fromDayNumber(C);
    const wanted = GUILD_EVENT_WEEKDAYS.indexOf(rule.weekday);
    for (let k = 0; k < 120; k += 1) {
      const year = c.year + Math.floor((c.month - 1 + k) / 12);
      const month = ((c.month - 1 + k) % 12) + 1;
      const first = fromDayNumber(dayNumber(year, month, 1)).weekday;
      const day = 1 + ((wanted - first + 7) % 7) + (rule.ordinal - 1) * 7;
      if (!dateExists(`${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`)) continue;
      const n = dayNumber(year, month, day);
      if (n < A) continue;
      const result = consider(n);
      if (result !== undefined) return result;
    }
    return null;
  }
  const c = fromDayNumber(C);
  for (let k = 0; k < 12; k += 1) {
    const year = c.year + k;
    if (!dateExists(`${year}-${String(rule.month).padStart(2, '0')}-${String(rule.day).padStart(2, '0')}`)) continue;
    const n = dayNumber(year, rule.month, rule.day);
    if (n < A) continue;
    const result = consider(n);
    if (result !== undefined) return result;
  }
  return null;
}

const DATIVE_PLURAL = ['понедельникам', 'вторникам', 'средам', 'четвергам', 'пятницам', 'субботам', 'воскресеньям'];
const ACCUSATIVE = ['понедельник', 'вторник', 'среду', 'четверг', 'пятницу', 'субботу', 'воскресенье'];
const GENDER = ['m', 'm', 'f', 'm', 'f', 'f', 'n'] as const;
const EVERY = { m: 'Каждый', f: 'Каждую', n: 'Каждое' };
const SECOND = { m: 'второй', f: 'вторую', n: 'второе' };
const ORDINALS = {
  m: ['первый', 'второй', 'третий', 'четвёртый', 'пятый'],
  f: ['первую', 'вторую', 'третью', 'четвёртую', 'пятую'],
  n: ['первое', 'второе', 'третье', 'четвёртое', 'пятое'],
};
const MONTHS_GENITIVE = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];

export function подписьПовтора(rule: Recurrence | null): string {
  if (!rule) return 'Не повторяется';
  switch (rule.frequency) {
    case 'daily': {
      if (!rule.weekdays) return 'Ежедневно';
      const at = SUPPORTED_DAY_SETS.findIndex((set) => sameSet(set, rule.weekdays as Weekday[]));
      return at < 0 ? 'Ежедневно' : DAY_SET_LABELS[at];
    }
    case 'weekly': {
      const i = GUILD_EVENT_WEEKDAYS.indexOf(rule.weekday);
      if (rule.interval === 1) return `Еженедельно по ${DATIVE_PLURAL[i]}`;
      const g = GENDER[i];
      return `${EVERY[g]} ${SECOND[g]} ${ACCUSATIVE[i]}`;
    }
    case 'monthly': {
      const i = GUILD_EVENT_WEEKDAYS.indexOf(rule.weekday);
      return `Ежемесячно в ${ORDINALS[GENDER[i]][rule.ordinal - 1]} ${ACCUSATIVE[i]}`;
    }
    case 'yearly':
      return `Ежегодно ${rule.day} ${MONTHS_GENITIVE[rule.month - 1]}`;
  }
}

export function ключПовтора(rule: Recurrence | null): string {
  if (!rule) return 'none';
  switch (rule.frequency) {
    case 'daily':
      return `daily:${rule.weekdays ? rule.weekdays.join(',') : 'all'}`;
    case 'weekly':
      return `weekly:${rule.weekday}:${rule.interval}`;
    case 'monthly':
      return `monthly:${rule.weekday}:${rule.ordinal}`;
    case 'yearly':
      return `yearly:${rule.month}:${rule.day}`;
  }
}

export function вариантыПовтора(start: number, zone: string, untilDate: string | null): { ключ: string; подпись: string; rule: Recurrence | null }[] {
  const p = местныеЧасти(start, zone);
  const day = GUILD_EVENT_WEEKDAYS[p.weekday];
  const rules: (Recurrence | null)[] = [
    null,
    { frequency: 'weekly', weekday: day, interval: 1, until: untilDate },
    { frequency: 'weekly', weekday: day, interval: 2, until: untilDate },
    { frequency: 'monthly', weekday: day, ordinal: номерНедели(p.day), until: untilDate },
    { frequency: 'yearly', month: p.month, day: p.day, until: untilDate },
  ];
  if (p.weekday <= 4) rules.push({ frequency: 'daily', weekdays: ['MO', 'TU', 'WE', 'TH', 'FR'], until: untilDate });
  return rules.map((rule) => ({ ключ: ключПовтора(rule), подпись: подписьПовтора(rule), rule }));
}

