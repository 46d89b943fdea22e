// The sound a person just played, beside their name: its picture or emoji, named for screen readers
// and in the tip.
import { useSoundBubbles } from '../store';
import './badges.css';
import { resolveApiUrlMaybe } from '../services/api/serviceOrigins';

const isPicture = (glyph: string): boolean => glyph.startsWith('/') && !glyph.startsWith('//');

export function SoundBubbleMark({ userId }: { userId: string }) {
  const bubble = useSoundBubbles((state) => state.пузыри[userId]);
  if (!bubble) return null;
  const label = `Звук «${bubble.n}»`;
  return (
    <span key={bubble.номер} className="sound-bubble" role="img" aria-label={label} data-tip={label}>
      {isPicture(bubble.e) ? <img src={resolveApiUrlMaybe(bubble.e)} alt="" width={14} height={14} /> : <span aria-hidden="true">{bubble.e}</span>}
    </span>
  );
}
