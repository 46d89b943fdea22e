// The card effect: twelve particles of the collection's accent that play once, falling, rising or
// circling by its art, and play again when the pointer comes back onto the card after all ended.
import { useEffect, useState, type CSSProperties } from 'react';
import type { Collection } from '../../../shared/looks';
import { effectParticles, particleMotion } from './ProfileDecor';

const PARTICLES = effectParticles();

export function EffectLayer({ collection, card }: { collection: Collection; card: HTMLElement | null }) {
  const [round, setRound] = useState(0);
  const [ended, setEnded] = useState(0);
  useEffect(() => {
    if (!card || ended < PARTICLES.length) return;
    const replay = () => {
      setEnded(0);
      setRound((count) => count + 1);
    };
    card.addEventListener('pointerenter', replay, { once: true });
    return () => card.removeEventListener('pointerenter', replay);
  }, [card, ended]);
  return (
    <div className="pc-effect" data-motion={particleMotion(collection.арт)} aria-hidden="true">
      {PARTICLES.map((particle, index) => (
        <span
          key={`${round}-${index}`}
          className="pc-particle"
          data-look={particle.kind}
          style={
            {
              left: `${particle.leftPercent}%`,
              width: particle.sizePx,
              height: particle.sizePx,
              animationDelay: `${particle.delayS}s`,
              animationDuration: `${particle.durationS}s`,
              '--pc-снос': particle.direction,
              '--pc-акцент': collection.акцент,
            } as CSSProperties
          }
          onAnimationEnd={() => setEnded((count) => count + 1)}
        />
      ))}
    </div>
  );
}
