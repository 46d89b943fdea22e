// The now-playing strip of the narrow layout: the current item's title, its state, the duck that
// can be lifted for the call, play and close.
import { ArrowCounterClockwise, Pause, Play, X } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import * as media from '../../store/media';
import { displayTitle } from './MediaPlayer';

function useProgress(): number {
  const [fraction, setFraction] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => {
      const element = media.host?.querySelector<HTMLMediaElement>('audio, video');
      setFraction(element && element.duration > 0 && Number.isFinite(element.duration) ? element.currentTime / element.duration : 0);
    }, 250);
    return () => clearInterval(timer);
  }, []);
  return fraction;
}

export function MediaPanel() {
  const item = media.useMediaPlayer((state) => state.item);
  const status = media.useMediaPlayer((state) => state.status);
  const ducked = media.useMediaPlayer((state) => state.ducked);
  const level = media.useMediaPlayer((state) => state.prefs.duckLevel);
  const progress = useProgress();
  if (!item) return null;
  const title = displayTitle(item.attachment, item.kind);
  const refused = status === 'отказ';
  const word = refused ? `Ещё раз: ${title}` : status === 'идёт' ? 'Пауза' : status === 'конец' ? 'Сначала' : 'Играть';
  return (
    <section className="media-panel" role="region" aria-label={`Сейчас играет: ${title}`} data-status={status}>
      <div className="media-panel-text">
        <strong>{title}</strong>
        {refused ? (
          <span>Не удалось воспроизвести</span>
        ) : ducked ? (
          <button type="button" className="link-button" aria-label={`Музыка приглушена до ${level} % на время разговора. Вернуть обычную громкость`} title="Вернуть обычную громкость до конца разговора" onClick={media.liftDuck}>
            Приглушено · {level} %
          </button>
        ) : (
          <span>{item.label || 'К сообщению'}</span>
        )}
      </div>
      <button type="button" aria-label={word} onClick={refused ? media.retry : media.toggle}>
        {status === 'идёт' ? <Pause size={18} weight="fill" /> : status === 'конец' ? <ArrowCounterClockwise size={18} /> : <Play size={18} weight="fill" />}
      </button>
      <button type="button" aria-label="Закрыть плеер" onClick={media.stop}>
        <X size={18} />
      </button>
      <span className="media-panel-line" style={{ width: `${progress * 100}%` }} aria-hidden="true" />
    </section>
  );
}
