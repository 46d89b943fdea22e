// Two polite live regions for screen readers: the page's news, when the user asked for it, and the
// words the sound side gives for the sounds it plays. A new line remounts its node, so the same
// words said twice are read twice.
import { useEffect, useState } from 'react';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { watchAnnouncements } from './announcementWatch';

type Said = { text: string; n: number };
const NOTHING: Said = { text: '', n: 0 };
const next = (text: string) => (said: Said) => ({ text, n: said.n + 1 });

export function SpokenAnnouncements() {
  const wanted = useSession((state) => (state.user?.settings as Record<string, unknown> | undefined)?.announceEvents === true);
  const [news, setNews] = useState(NOTHING);
  const [sounds, setSounds] = useState(NOTHING);
  useEffect(() => (wanted ? watchAnnouncements((text) => setNews(next(text))) : undefined), [wanted]);
  useEffect(() => store.soundAnnouncements.subscribe((text) => setSounds(next(text))), []);
  return (
    <>
      <div className="sr-only" role="status" aria-live="polite" data-announce="события">
        {news.n > 0 ? <span key={news.n}>{news.text}</span> : null}
      </div>
      <div className="sr-only" role="status" aria-live="polite" data-announce="звуки">
        {sounds.n > 0 ? <span key={sounds.n}>{sounds.text}</span> : null}
      </div>
    </>
  );
}
