// The join settings as the access page edits them: which mode card shows and what choosing one sets,
// the cleaning a draft gets before it is sent, and the merge that keeps a manager's own changes over
// a newer server state.
import type { GuildJoinSettings } from '../../../shared/wire/guildJoin';
import { maskAny, ONBOARDING_FORBIDDEN_PERMS } from '../../../shared/permissionBits';

export type JoinCard = 'invite' | 'apply' | 'public';
export type DiscoveryBlocker = 'too-young' | 'too-small' | 'no-description' | 'private-profile';

export const BLOCKER_TEXTS: Record<DiscoveryBlocker, string> = {
  'too-young': 'Серверу нужна хотя бы неделя жизни.',
  'too-small': 'Нужно хотя бы 5 участников.',
  'no-description': 'Добавьте описание в разделе «Профиль сервера».',
  'private-profile': 'Владелец сервера должен отключить «Закрытый профиль сервера» в разделе «Профиль сервера» и сохранить изменения.',
};

export function shownCard(settings: Pick<GuildJoinSettings, 'mode' | 'discoverable'>): JoinCard {
  if (settings.mode === 'apply') return 'apply';
  return settings.discoverable ? 'public' : 'invite';
}

export function chooseCard(settings: GuildJoinSettings, card: JoinCard): GuildJoinSettings {
  if (card === 'apply') return { ...settings, mode: 'apply' };
  return { ...settings, mode: 'invite', discoverable: card === 'public' };
}

/** Whether a card may be chosen: the public one waits for the blockers, unless it already shows. */
export const cardLocked = (settings: GuildJoinSettings, card: JoinCard, blockers: readonly string[]): boolean =>
  card === 'public' && blockers.length > 0 && shownCard(settings) !== 'public';

/** Blank rules, blank choices and blank onboarding answers are dropped before sending. */
export function normalised(settings: GuildJoinSettings): GuildJoinSettings {
  return {
    ...settings,
    rules: settings.rules.map((rule) => rule.trim()).filter((rule) => rule !== ''),
    questions: settings.questions.map((question) => (question.kind === 'choice' ? { ...question, choices: question.choices.filter((choice) => choice.trim() !== '') } : question)),
    onboarding: settings.onboarding.map((question) => ({ ...question, options: question.options.filter((option) => option.label.trim() !== '') })),
  };
}

const same = (a: unknown, b: unknown): boolean => JSON.stringify(a) === JSON.stringify(b);
export const sameSettings = (a: GuildJoinSettings, b: GuildJoinSettings): boolean => same(a, b);

/** The latest server settings with every top-level field the draft changed against the old view. */
export function keepMine(old: GuildJoinSettings, draft: GuildJoinSettings, latest: GuildJoinSettings): GuildJoinSettings {
  const merged: Record<string, unknown> = { ...latest };
  for (const key of Object.keys(draft) as (keyof GuildJoinSettings)[]) if (!same(draft[key], old[key])) merged[key] = draft[key];
  return merged as GuildJoinSettings;
}

/** Roles an onboarding answer may hand out: none with a manager's right. */
export const eligibleRoles = <R extends { permissions: number }>(roles: readonly R[]): R[] => roles.filter((role) => !maskAny(role.permissions, ONBOARDING_FORBIDDEN_PERMS));

/** A fresh id for a question or an answer: 8 base-36 characters. */
export function newItemId(random: () => number = Math.random): string {
  let id = '';
  for (let i = 0; i < 8; i += 1) id += Math.floor(random() * 36).toString(36);
  return id;
}
