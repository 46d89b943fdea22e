// The overview form as the page holds it, what it sends, and which fields it changed. A boost goal
// that is not a whole number from 0 to 1000 is refused rather than bent into range.
import { GUILD_OVERVIEW_FIELDS } from '../../../shared/wire/guilds';
import type { GuildOverviewSnapshot } from '../../../shared/wire/guildProfile';

export type OverviewField = (typeof GUILD_OVERVIEW_FIELDS)[number];

export interface OverviewForm {
  name: string;
  icon: string | null;
  systemChannelId: string | null;
  afkChannelId: string | null;
  afkTimeoutSecs: number;
  memberListLabel: string;
  verification: GuildOverviewSnapshot['verification'];
  boostGoal: string;
  boostBarShown: boolean;
  defaultNotificationLevel: 'all' | 'mentions';
}

export type OverviewValues = Omit<GuildOverviewSnapshot, 'defaultNotificationLevel'> & { defaultNotificationLevel: 'all' | 'mentions' };

export const GOAL_MESSAGE = 'Введите целое число от 0 до 1000.';

/** The goal text as a number, or null when it is not a whole number from 0 to 1000. */
export function readGoal(text: string): number | null {
  const trimmed = text.trim();
  // An empty field is the placeholder's automatic goal.
  if (trimmed === '') return 0;
  if (!/^\d{1,4}$/.test(trimmed)) return null;
  const goal = Number(trimmed);
  return goal <= 1000 ? goal : null;
}

/** The overview the draft aligns with: the label trimmed, an empty one as none. */
export function baseOf(overview: GuildOverviewSnapshot): OverviewValues {
  const label = overview.memberListLabel?.trim() ?? '';
  return { ...overview, memberListLabel: label === '' ? null : label, defaultNotificationLevel: overview.defaultNotificationLevel ?? 'all' };
}

export function formOf(values: OverviewValues): OverviewForm {
  return { ...values, memberListLabel: values.memberListLabel ?? '', boostGoal: String(values.boostGoal) };
}

/** The values a form sends; the goal stays as typed when it does not read. */
export function valuesOf(form: OverviewForm): Omit<OverviewValues, 'boostGoal'> & { boostGoal: number | null } {
  const label = form.memberListLabel.trim();
  return { ...form, name: form.name.trim(), memberListLabel: label === '' ? null : label, boostGoal: readGoal(form.boostGoal) };
}

/** The fields the form changed against the base; an unreadable goal is not among them. */
export function changedFields(base: OverviewValues, form: OverviewForm): Partial<OverviewValues> {
  const values = valuesOf(form);
  const patch: Partial<Record<OverviewField, unknown>> = {};
  for (const field of GUILD_OVERVIEW_FIELDS) {
    const value = values[field];
    if (field === 'boostGoal' && value === null) continue;
    if (!Object.is(value, base[field])) patch[field] = value;
  }
  return patch as Partial<OverviewValues>;
}

/** The server's values with the user's changes on top. */
export function overServer(server: OverviewValues, changes: Partial<OverviewValues>, form: OverviewForm): OverviewForm {
  const next = formOf({ ...server, ...changes });
  // A goal still being typed stays as typed.
  return readGoal(form.boostGoal) === null ? { ...next, boostGoal: form.boostGoal } : next;
}
