// Guild event kinds and states, and the repetition rules as the service sends and takes them.
import { z } from 'zod';

export const GUILD_EVENT_STATUSES = ['scheduled', 'active', 'completed', 'canceled'] as const;
export const GUILD_EVENT_WEEKDAYS = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'] as const;
export type Weekday = (typeof GUILD_EVENT_WEEKDAYS)[number];

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
export function dateExists(text: string): boolean {
  const match = DATE.exec(text);
  if (!match) return false;
  const [y, m, d] = match.slice(1).map(Number);
  const date = new Date(Date.UTC(y, m - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
}
export const guildEventDateSchema = z.string().refine(dateExists, 'Укажите существующую дату.');
const until = guildEventDateSchema.nullable();
const weekday = z.enum(GUILD_EVENT_WEEKDAYS);

export const SUPPORTED_DAY_SETS: readonly (readonly Weekday[])[] = [
  ['MO', 'TU', 'WE', 'TH', 'FR'],
  ['TU', 'WE', 'TH', 'FR', 'SA'],
  ['MO', 'TU', 'WE', 'TH', 'SU'],
  ['FR', 'SA'],
  ['SA', 'SU'],
  ['MO', 'SU'],
];
const sortDays = (days: readonly Weekday[]) => [...days].sort((a, b) => GUILD_EVENT_WEEKDAYS.indexOf(a) - GUILD_EVENT_WEEKDAYS.indexOf(b));
export const sameSet = (a: readonly Weekday[], b: readonly Weekday[]) => a.length === b.length && sortDays(a).every((day, i) => day === sortDays(b)[i]);

export const guildEventRecurrenceSchema = z.discriminatedUnion('frequency', [
  z.strictObject({
    frequency: z.literal('daily'),
    weekdays: z
      .array(weekday)
      .min(1)
      .max(7)
      .refine((days) => new Set(days).size === days.length, 'Дни не должны повторяться.')
      .transform(sortDays)
      .refine((days) => SUPPORTED_DAY_SETS.some((set) => sameSet(set, days)), 'Выберите один из поддерживаемых наборов дней.')
      .nullable(),
    until,
  }),
  z.strictObject({ frequency: z.literal('weekly'), weekday, interval: z.union([z.literal(1), z.literal(2)]), until }),
  z.strictObject({ frequency: z.literal('monthly'), weekday, ordinal: z.number().int().min(1).max(5), until }),
  z
    .strictObject({ frequency: z.literal('yearly'), month: z.number().int().min(1).max(12), day: z.number().int().min(1).max(31), until })
    .refine((rule) => dateExists(`2024-${String(rule.month).padStart(2, '0')}-${String(rule.day).padStart(2, '0')}`), {
      message: 'Такой даты нет в календаре.',
      path: ['day'],
    }),
]);
export type Recurrence = z.infer<typeof guildEventRecurrenceSchema>;
