// What the card says in words: the lock chip of a limited profile, the tab labels with their counts,
// the account-age badge, and dates as day, short month and year.
import { ступеньСтажа } from '../../../shared/looks';
import { склонение } from '../../../shared/text';
import { parseProfileWidgets } from '../../../shared/profileWidgets';
import type { Profile } from './profileAnswer';

const LIMITED: Readonly<Record<string, { short: string; title: string; why: string }>> = {
  friends: { short: 'Только для друзей', title: 'Полный профиль открыт только друзьям', why: 'Имя, аватарка и статус видны всем — их не скрыть.' },
  small: { short: 'Для друзей и небольших серверов', title: 'Полный профиль открыт друзьям и небольшим серверам', why: 'Ваш общий сервер крупнее 100 участников.' },
  'no-shared-guild': { short: 'Для общих серверов', title: 'Полный профиль открыт участникам общих серверов', why: 'Общих серверов у вас пока нет.' },
  'only-common-guild': { short: 'Для общих серверов', title: 'Полный профиль открыт участникам общих серверов', why: 'Ваш единственный общий сервер — домашний, он есть у всех и профиль не открывает.' },
};
const LIMITED_OTHER = { short: 'Профиль открыт не всем', title: 'Полный профиль открыт не всем', why: 'Имя, аватарка и статус видны всем.' };

export const limitedText = (reason: string | null | undefined) => (reason && Object.hasOwn(LIMITED, reason) ? LIMITED[reason] : LIMITED_OTHER);

export type ProfileTab = 'activity' | 'board' | 'friends' | 'servers';

/** The tabs a profile offers, with their labels; mutual servers are the viewer's own among `guildIds`. */
export function profileTabs(profile: Profile, myGuildIds: readonly string[]): { id: ProfileTab; label: string }[] {
  const tabs: { id: ProfileTab; label: string }[] = [{ id: 'activity', label: 'Активность' }];
  const widgets = profile.limited ? null : parseProfileWidgets(profile.profileWidgets);
  if (widgets?.some((widget) => widget.games.length > 0)) tabs.push({ id: 'board', label: 'Доска' });
  const friends = profile.mutualFriends?.length ?? 0;
  if (friends > 0) tabs.push({ id: 'friends', label: `${friends} ${склонение(friends, ['общий друг', 'общих друга', 'общих друзей'])}` });
  const servers = mutualGuilds(profile, myGuildIds).length;
  if (servers > 0) tabs.push({ id: 'servers', label: `${servers} ${склонение(servers, ['общий сервер', 'общих сервера', 'общих серверов'])}` });
  return tabs;
}

export const mutualGuilds = (profile: Profile, myGuildIds: readonly string[]): string[] => (profile.guildIds ?? []).filter((id) => myGuildIds.includes(id));

const AGE_SHORT: Readonly<Record<string, string>> = { росток: 'Полгода', лист: 'Год', ветвь: '2 года', дерево: '3 года', корни: '5 лет' };

/** The account-age badge, only where the service allows it. */
export function ageBadge(profile: Profile, now = Date.now()): { short: string; name: string } | null {
  if (profile.tenure !== true || !profile.createdAt) return null;
  const step = ступеньСтажа(profile.createdAt, now);
  return step ? { short: AGE_SHORT[step.форма], name: `${step.имя} · значок подписки` } : null;
}

const DATE = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'short', year: 'numeric' });
export function shortDate(value: string | null | undefined): string | null {
  const time = value ? Date.parse(value) : NaN;
  return Number.isFinite(time) ? DATE.format(time) : null;
}
