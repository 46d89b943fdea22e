// One occurrence of a guild event as an iCalendar file.
import { z } from 'zod';
import { GUILD_EVENT_LIMITS } from './eventLimits';
import { GUILD_EVENT_STATUSES } from '../../shared/wire/guildEventSchedule';
import { guildEventDateTimeSchema } from './eventDraft';
import { safeInt, uuidSchema } from '../../shared/wire/common';

const URL_WORDS = 'Нужна HTTPS-ссылка на событие без учётных данных.';
const FORBIDDEN_IN_URL = /[\p{Cc}\s\\]/u;

function normalisedHttps(text: string): string | null {
  if (text.length > 2048 || FORBIDDEN_IN_URL.test(text)) return null;
  try {
    const url = new URL(text);
    return url.protocol === 'https:' && url.username === '' && url.password === '' ? url.href : null;
  } catch {
    return null;
  }
}

const revision = safeInt(1, 2 ** 31 - 1);

export const guildEventCalendarEntrySchema = z
  .strictObject({
    eventId: uuidSchema,
    occurrence: revision,
    revision,
    status: z.enum(GUILD_EVENT_STATUSES),
    name: z.string(),
    description: z.string().nullable(),
    startsAt: guildEventDateTimeSchema,
    endsAt: guildEventDateTimeSchema.nullable(),
    location: z.string().max(100).nullable(),
    url: z.string().transform((text, context) => {
      const url = normalisedHttps(text);
      if (url === null) context.addIssue({ code: 'custom', message: URL_WORDS });
      return url ?? text;
    }),
  })
  .superRefine((entry, context) => {
    const seconds = (iso: string) => Math.floor(Date.parse(iso) / 1000);
    if (entry.endsAt !== null && seconds(entry.endsAt) <= seconds(entry.startsAt)) {
      context.addIssue({ code: 'custom', path: ['endsAt'], message: 'В календаре конец должен быть позже начала с точностью до секунды.' });
    }
  });
export type CalendarEntry = z.input<typeof guildEventCalendarEntrySchema>;

function basicUtc(instant: number): string {
  const year = new Date(instant).getUTCFullYear();
  if (year < 0 || year > 9999) throw new Error('guild-event-calendar-year-unsupported');
  return new Date(instant).toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');
}

const escaped = (text: string) => text.replace(/\\/g, '\\\\').replace(/\r\n|\r|\n/g, '\\n').replace(/,/g, '\\,').replace(/;/g, '\\;');

const encoder = new TextEncoder();
const bytes = (text: string) => encoder.encode(text).length;

/** No physical line longer than 75 bytes; a continuation starts with one space, which counts. */
function folded(line: string): string {
  const out: string[] = [];
  let current = '';
  let size = 0;
  for (const char of line) {
    const width = bytes(char);
    if (size + width > 75) {
      out.push(current);
      current = ' ';
      size = 1;
    }
    current += char;
    size += width;
  }
  out.push(current);
  return out.join('\r\n');
}

export function guildEventOccurrenceCalendar(input: CalendarEntry, now: number): { filename: string; mime: string; content: string } {
  const entry = guildEventCalendarEntrySchema.parse(input);
  if (!Number.isFinite(now)) throw new Error('guild-event-calendar-clock-invalid');
  const id = entry.eventId.toLowerCase();
  const lines = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//QUORIN//Events//RU',
    'CALSCALE:GREGORIAN',
    'BEGIN:VEVENT',
    `UID:${id}.${entry.occurrence}@quorin`,
    `SEQUENCE:${entry.revision}`,
    `DTSTAMP:${basicUtc(now)}`,
    `DTSTART:${basicUtc(Date.parse(entry.startsAt))}`,
    ...(entry.endsAt !== null ? [`DTEND:${basicUtc(Date.parse(entry.endsAt))}`] : []),
    `SUMMARY:${escaped(entry.name)}`,
    ...(entry.description !== null ? [`DESCRIPTION:${escaped(entry.description)}`] : []),
    ...(entry.location !== null ? [`LOCATION:${escaped(entry.location)}`] : []),
    `URL:${entry.url}`,
    'CLASS:PRIVATE',
    'TRANSP:OPAQUE',
    entry.status === 'canceled' ? 'STATUS:CANCELLED' : 'STATUS:CONFIRMED',
    'END:VEVENT',
    'END:VCALENDAR',
  ];
  const content = lines.map((line) => `${folded(line)}\r\n`).join('');
  if (bytes(content) > GUILD_EVENT_LIMITS.calendarBytes) throw new Error('guild-event-calendar-too-large');
  return { filename: `event-${id}-${entry.occurrence}.ics`, mime: 'text/calendar;charset=utf-8', content };
}
