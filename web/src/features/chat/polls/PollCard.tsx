// The poll inside a message row: the question and its rule, the result once closed, one button per
// option with its bar, and the foot with the answers, the time left and the closing link.
import './polls.css';
import { Check } from '@phosphor-icons/react';
import { useRef, type KeyboardEvent } from 'react';
import { useTicker } from '../composer/useTicker';
import { answersLine, leaders, nextChoice, percentOf, pollClosed, pollRule, resultLine, timeLeft, type Poll } from './pollRules';

const REFRESH_MS = 5000;

export interface PollCardProps {
  poll: Poll;
  /** Votes go only to confirmed messages. */
  mayVote: boolean;
  onVote: (indices: number[]) => void;
  /** The author's or a moderator's closing, else null. */
  onClosePoll: (() => void) | null;
}

export function PollCard({ poll, mayVote, onVote, onClosePoll }: PollCardProps) {
  const now = useTicker(REFRESH_MS, !!poll.closesAt, poll.closesAt ? Date.parse(poll.closesAt) : Infinity);
  const closed = pollClosed(poll, now);
  const mine = poll.mine ?? [];
  const won = closed ? new Set(leaders(poll)) : new Set<number>();
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const disabled = closed || !mayVote;
  const stop = poll.multi ? -1 : Math.max(0, mine.length === 1 ? mine[0] : 0);

  // A single-answer poll is a radio group: arrows move and choose, Home and End jump.
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    if (poll.multi || disabled) return;
    const last = poll.options.length - 1;
    const to =
      event.key === 'ArrowDown' || event.key === 'ArrowRight'
        ? index === last ? 0 : index + 1
        : event.key === 'ArrowUp' || event.key === 'ArrowLeft'
          ? index === 0 ? last : index - 1
          : event.key === 'Home' ? 0 : event.key === 'End' ? last : null;
    if (to === null) return;
    event.preventDefault();
    buttons.current[to]?.focus();
    if (!(mine.length === 1 && mine[0] === to)) onVote([to]);
  };

  const left = closed ? null : timeLeft(poll, now);
  return (
    <section className="poll" aria-label={`Опрос: ${poll.question}`} data-closed={closed || undefined}>
      <header className="poll-head">
        <p className="poll-question">{poll.question}</p>
        <p className="poll-rule">{pollRule(poll, now)}</p>
      </header>
      {closed ? <p className="poll-result">{resultLine(poll)}</p> : null}
      <div className="poll-options" role={poll.multi ? 'group' : 'radiogroup'} aria-label={poll.question}>
        {poll.options.map((option, index) => {
          const picked = mine.includes(index);
          const percent = percentOf(option.votes, poll.total);
          return (
            <button
              key={index}
              ref={(element) => {
                buttons.current[index] = element;
              }}
              type="button"
              className="poll-option"
              role={poll.multi ? undefined : 'radio'}
              aria-checked={poll.multi ? undefined : picked}
              aria-pressed={poll.multi ? picked : undefined}
              tabIndex={poll.multi || index === stop ? 0 : -1}
              data-picked={picked || undefined}
              data-won={won.has(index) || undefined}
              disabled={disabled}
              onClick={() => onVote(nextChoice(poll, index))}
              onKeyDown={(event) => onKeyDown(event, index)}
            >
              <span className="poll-bar" style={{ width: `${percent}%` }} aria-hidden="true" />
              <span className="poll-mark" aria-hidden="true">
                {picked ? <Check size={14} weight="bold" /> : null}
              </span>
              <span className="poll-text">{option.text}</span>
              {poll.total > 0 ? <span className="poll-percent">{percent}%</span> : null}
              <span className="poll-count">{option.votes}</span>
            </button>
          );
        })}
      </div>
      <p className="poll-foot">
        <span>{answersLine(poll, now)}</span>
        {left ? <span>{left}</span> : null}
        {!closed && onClosePoll ? (
          <button type="button" className="poll-close" onClick={onClosePoll}>
            Завершить опрос
          </button>
        ) : null}
      </p>
    </section>
  );
}
