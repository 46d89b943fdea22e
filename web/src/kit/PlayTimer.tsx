// How long a game has been running, ticking with the page's one play clock.
import { timerText } from '../shared/timeTexts';
import './activity.css';
import { playedWords, usePlaySecond } from './playClock';

export function PlayTimer({ since }: { since: number }) {
  const second = usePlaySecond();
  const played = second * 1000 - since;
  return (
    <span className="play-timer">
      <span aria-hidden="true">{timerText(played)}</span>
      <span className="sr-only">{playedWords(played)}</span>
    </span>
  );
}
