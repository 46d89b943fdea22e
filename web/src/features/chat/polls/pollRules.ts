// What a poll card says and what a vote sends: the rule line, the result of a closed poll, the
// percentages, the count of answers and the time left.
import { countWithWord } from '../../../shared/text';
import type { Message } from '../../../store';

export type Poll = NonNullable<Message['poll']>;

export const pollClosed = (poll: Poll, now: number): boolean => !!poll.closesAt && Date.parse(poll.closesAt) <= now;

export const percentOf = (votes: number, total: number): number => (total > 0 ? Math.round((votes / total) * 100) : 0);

export function pollRule(poll: Poll, now: number): string {
  if (pollClosed(poll, now)) return 'Голосование завершено';
  return poll.multi ? 'Можно выбрать несколько' : 'Один ответ';
}

/** The options holding the highest count, none while nobody voted. */
export function leaders(poll: Poll): number[] {
  const top = Math.max(0, ...poll.options.map((option) => option.votes));
  if (poll.total === 0 || top === 0) return [];
  return poll.options.flatMap((option, index) => (option.votes === top ? [index] : []));
}

export function resultLine(poll: Poll): string {
  const won = leaders(poll);
  if (won.length === 0) return 'Голосование завершено — никто не ответил';
  const percent = percentOf(poll.options[won[0]].votes, poll.total);
  if (won.length > 1) return `Ничья: ${won.map((index) => `«${poll.options[index].text}»`).join(', ')} — по ${percent}%`;
  return `Победил вариант «${poll.options[won[0]].text}» — ${percent}%`;
}

/** The choice a click on an option sends: a toggle in the set, or the option alone, or nothing when it was the one chosen. */
export function nextChoice(poll: Poll, index: number): number[] {
  const mine = poll.mine ?? [];
  if (poll.multi) return (mine.includes(index) ? mine.filter((item) => item !== index) : [...mine, index]).sort((a, b) => a - b);
  return mine.length === 1 && mine[0] === index ? [] : [index];
}

export function answersLine(poll: Poll, now: number): string {
  if (poll.total === 0) return pollClosed(poll, now) ? 'Ни одного ответа' : 'Никто ещё не ответил';
  return countWithWord(poll.total, ['ответ', 'ответа', 'ответов']);
}

/** The time left of an open poll with an end, counted up to the next whole minute; null without an end. */
export function timeLeft(poll: Poll, now: number): string | null {
  if (!poll.closesAt) return null;
  const ms = Date.parse(poll.closesAt) - now;
  if (!(ms > 0)) return 'завершён';
  const minutes = Math.ceil(ms / 60_000);
  if (minutes < 60) return `ещё ${minutes} мин`;
  if (minutes < 24 * 60) return `ещё ${Math.floor(minutes / 60)} ч`;
  return `ещё ${Math.floor(minutes / (24 * 60))} дн`;
}
