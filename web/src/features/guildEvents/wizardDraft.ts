// The events wizard's form (`EventWizardDraft`): how a new or an edited event opens in it, what
// stops the second step and the draft the service takes.
import { guildEventDraftSchema, isKnownTimeZone, type GuildEvent, type GuildEventDraft } from '../../store/guilds';
import { guildEventRecurrenceSchema } from '../../shared/wire/guildEventSchedule';
import { repeatCode, repeatRule, repeatChoices, type RepeatCode } from './repeatChoices';
import { localTime, instantOf, suggestTimes } from './wizardTimes';

export interface EventWizardDraft {
  вид: 'voice' | 'external';
  комната: string | null;
  адрес: string;
  тема: string;
  день: string;
  время: string;
  деньКонца: string;
  времяКонца: string;
  повтор: RepeatCode;
  описание: string;
  обложка: string | null;
}

export const PAST_START_TEXT = 'Это время уже прошло. Выберите время позже.';
export const END_ORDER_TEXT = 'Событие должно закончиться позже, чем начнётся.';
export const DRAFT_INVALID_TEXT = 'Проверьте поля: что-то заполнено не так.';

/** The browser's own zone, "UTC" when it names none the platform knows. */
export function ownTimeZone(): string {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  return zone && isKnownTimeZone(zone) ? zone : 'UTC';
}

/** The fields of a stored event the wizard edits, read defensively: the record is loose. */
export function readEvent(event: GuildEvent) {
  const text = (value: unknown) => (typeof value === 'string' ? value : null);
  const zone = text(event.timeZone);
  const rule = guildEventRecurrenceSchema.safeParse(event.recurrence);
  return {
    вид: event.kind === 'external' ? ('external' as const) : ('voice' as const),
    channelId: text(event.channelId),
    zone: zone && isKnownTimeZone(zone) ? zone : 'UTC',
    rule: rule.success ? rule.data : null,
    cover: text(event.cover),
  };
}

export function newEventDraft(now: number, zone: string, allowedRooms: readonly string[]): EventWizardDraft {
  const { начало, конец } = suggestTimes(now, zone);
  return {
    вид: allowedRooms.length > 0 ? 'voice' : 'external',
    комната: allowedRooms[0] ?? null,
    адрес: '',
    тема: '',
    день: начало.день,
    время: начало.время,
    деньКонца: конец.день,
    времяКонца: конец.время,
    повтор: 'none',
    описание: '',
    обложка: null,
  };
}

export function eventDraft(event: GuildEvent, allowedRooms: readonly string[]): EventWizardDraft {
  const stored = readEvent(event);
  const start = Date.parse(event.startsAt);
  const начало = localTime(start, stored.zone);
  const конец = typeof event.endsAt === 'string' ? localTime(Date.parse(event.endsAt), stored.zone) : начало;
  return {
    вид: stored.вид,
    комната: stored.channelId ?? allowedRooms[0] ?? null,
    адрес: event.location ?? '',
    тема: event.name,
    день: начало.день,
    время: начало.время,
    деньКонца: конец.день,
    времяКонца: конец.время,
    повтор: repeatCode(stored.rule, repeatChoices(start, stored.zone, stored.rule)),
    описание: event.description ?? '',
    обложка: stored.cover,
  };
}

/** The second step's errors, shown at once; an active event keeps the start the service holds. */
export function detailErrors(draft: EventWizardDraft, zone: string, now: number, active: boolean): { начало: string | null; конец: string | null } {
  const start = instantOf({ день: draft.день, время: draft.время }, zone);
  const end = instantOf({ день: draft.деньКонца, время: draft.времяКонца }, zone);
  return {
    начало: !active && start !== null && start <= now ? PAST_START_TEXT : null,
    конец: draft.вид === 'external' && start !== null && end !== null && end <= start ? END_ORDER_TEXT : null,
  };
}

/** The draft the service takes, or the text that says the form does not make one. */
export function buildEvent(
  draft: EventWizardDraft,
  zone: string,
  edited: GuildEvent | null,
): { ok: true; draft: GuildEventDraft } | { ok: false; текст: string } {
  const start = instantOf({ день: draft.день, время: draft.время }, zone);
  const end = instantOf({ день: draft.деньКонца, время: draft.времяКонца }, zone);
  if (start === null) return { ok: false, текст: DRAFT_INVALID_TEXT };
  const stored = edited ? readEvent(edited).rule : null;
  const description = draft.описание.trim();
  const common = {
    name: draft.тема.trim(),
    description: description === '' ? null : description,
    privacy: 'guild-only',
    // A running event keeps the start the service holds, to the second.
    startsAt: edited?.status === 'active' ? edited.startsAt : new Date(start).toISOString(),
    timeZone: zone,
    cover: draft.обложка,
    recurrence: repeatRule(draft.повтор, repeatChoices(start, zone, stored)),
  };
  const place =
    draft.вид === 'voice'
      ? { kind: 'voice', channelId: draft.комната, location: null, endsAt: edited && edited.kind !== 'external' && typeof edited.endsAt === 'string' ? edited.endsAt : null }
      : { kind: 'external', channelId: null, location: draft.адрес.trim(), endsAt: end === null ? null : new Date(end).toISOString() };
  const parsed = guildEventDraftSchema.safeParse({ ...common, ...place });
  return parsed.success ? { ok: true, draft: parsed.data } : { ok: false, текст: DRAFT_INVALID_TEXT };
}
