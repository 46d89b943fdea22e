// The now-playing panel: the strip of the narrow layout, and the panel above the user panel on wide
// screens. Art, title and state, the duck that can be lifted for the call, play and close; the
// full form adds the clock, a seek range, the video switch and the volume row.
import { ArrowCounterClockwise, MusicNotes, Pause, Play, SpeakerHigh, SpeakerSlash, VideoCamera, X } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type KeyboardEvent, type WheelEvent } from 'react';
import { обложкаВложения } from '../../../shared/attachments';
import { времяМедиа } from '../../../shared/messages';
import * as media from '../../../store/media';
import { displayTitle } from './MediaPlayer';
import { goToSource } from './sourcePlace';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const VOLUME_STEP = 0.05;

/** The player's position and length, read every 250 ms while `running`; nothing is read while no panel shows. */
function useClock(running = true): { position: number; duration: number | null } {
  const [clock, setClock] = useState<{ position: number; duration: number | null }>({ position: 0, duration: null });
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => {
      const element = media.host?.querySelector<HTMLMediaElement>('audio, video');
      const duration = element && Number.isFinite(element.duration) && element.duration > 0 ? element.duration : null;
      setClock((last) => (last.position === (element?.currentTime ?? 0) && last.duration === duration ? last : { position: element?.currentTime ?? 0, duration }));
    }, 250);
    return () => clearInterval(timer);
  }, [running]);
  return clock;
}

function VolumeRow({ onDone }: { onDone: () => void }) {
  const volume = media.useMediaPlayer((state) => state.volume);
  const range = useRef<HTMLInputElement>(null);
  useEffect(() => range.current?.focus(), []);
  const muted = volume.тихо || volume.уровень === 0;
  const level = muted ? 0 : volume.уровень;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    onDone();
  };
  return (
    <div className="media-panel-volume" role="group" aria-label="Громкость" onKeyDown={onKeyDown}>
      <button type="button" aria-pressed={muted} aria-label={muted ? 'Включить звук' : 'Выключить звук'} onClick={media.toggleMute}>
        {muted ? <SpeakerSlash size={16} /> : <SpeakerHigh size={16} />}
      </button>
      <input
        ref={range}
        type="range"
        min={0}
        max={1}
        step={VOLUME_STEP}
        value={level}
        aria-label="Громкость плеера"
        aria-valuetext={`${Math.round(level * 100)} %`}
        onChange={(event) => {
          const next = Number(event.target.value);
          media.setVolume(next, next === 0);
        }}
      />
      <span className="media-panel-percent">{Math.round(level * 100)} %</span>
      <button type="button" className="media-panel-done" onClick={onDone}>
        Готово
      </button>
    </div>
  );
}

function FullRow() {
  const item = media.useMediaPlayer((state) => state.item);
  const place = media.useMediaPlayer((state) => state.place);
  const videoHidden = media.useMediaPlayer((state) => state.videoHidden);
  const videoWindow = media.useMediaPlayer((state) => state.prefs.videoWindow);
  const volume = media.useMediaPlayer((state) => state.volume);
  const { position, duration } = useClock();
  const [volumeOpen, setVolumeOpen] = useState(false);
  // The volume button is mounted again when the row closes; it takes the focus back then.
  const refocus = useRef(false);
  const opener = (node: HTMLButtonElement | null) => {
    if (node && refocus.current) {
      refocus.current = false;
      node.focus();
    }
  };
  const level = volume.тихо ? 0 : Math.round(volume.уровень * 100);
  const closeVolume = () => {
    refocus.current = true;
    setVolumeOpen(false);
  };
  const onWheel = (event: WheelEvent) => {
    if (event.deltaY === 0) return;
    const next = Math.min(1, Math.max(0, Math.round((volume.уровень + (event.deltaY < 0 ? VOLUME_STEP : -VOLUME_STEP)) * 100) / 100));
    media.setVolume(next, next === 0);
  };
  if (volumeOpen) return <VolumeRow onDone={closeVolume} />;
  return (
    <div className="media-panel-row">
      <span className="media-time">{времяМедиа(position)}</span>
      <input
        type="range"
        className="media-seek"
        min={0}
        max={duration ?? 0}
        step={0.1}
        value={Math.min(position, duration ?? 0)}
        disabled={duration === null}
        aria-label="Перемотка"
        aria-valuetext={`${времяМедиа(position)} из ${duration === null ? '--:--' : времяМедиа(duration)}`}
        onChange={(event) => media.seek(Number(event.target.value))}
      />
      <span className="media-time">{duration === null ? '--:--' : времяМедиа(duration)}</span>
      {item?.kind === 'video' && place !== 'inline' && videoWindow ? (
        videoHidden ? (
          <button type="button" aria-label="Показать видео" title="Показать видео" onClick={media.showVideo}>
            <VideoCamera size={16} />
          </button>
        ) : (
          <button type="button" aria-label="Скрыть видео, звук оставить" title="Только звук" onClick={media.hideVideo}>
            <SpeakerHigh size={16} />
          </button>
        )
      ) : null}
      <button ref={opener} type="button" aria-label={`Громкость: ${level} %`} title={`Громкость: ${level} %`} onClick={() => setVolumeOpen(true)} onWheel={onWheel}>
        {level === 0 ? <SpeakerSlash size={16} /> : <SpeakerHigh size={16} />}
      </button>
    </div>
  );
}

export function MediaPanel({ variant }: { variant: 'strip' | 'panel' }) {
  const item = media.useMediaPlayer((state) => state.item);
  const status = media.useMediaPlayer((state) => state.status);
  const ducked = media.useMediaPlayer((state) => state.ducked);
  const level = media.useMediaPlayer((state) => state.prefs.duckLevel);
  const form = media.useMediaPlayer((state) => state.prefs.panel);
  const { position, duration } = useClock(!!item && form !== 'off');
  if (!item || form === 'off') return null;
  const title = displayTitle(item.attachment, item.kind);
  const refused = status === 'отказ';
  const playing = status === 'идёт';
  const word = refused ? `Ещё раз: ${title}` : playing ? 'Пауза' : status === 'конец' ? 'Сначала' : 'Играть';
  const source = item.source.channelId ? item.source : null;
  const poster = item.kind === 'video' && обложкаВложения(item.attachment) ? item.attachment.thumbUrl : undefined;
  const line = variant === 'strip' || form === 'line';
  const art = (
    <>
      {poster ? <img src={resolveApiUrlMaybe(poster)} alt="" /> : <MusicNotes size={20} aria-hidden="true" />}
      {playing ? (
        <span className="media-panel-bars" aria-hidden="true">
          <i />
          <i />
          <i />
        </span>
      ) : null}
    </>
  );
  return (
    <section className={`media-panel media-panel-${variant}`} role="region" aria-label={`Сейчас играет: ${title}`} data-status={status} data-form={line ? 'line' : 'full'}>
      <div className="media-panel-head">
        {source ? (
          <button type="button" className="media-panel-art" aria-label={`К сообщению: ${title}`} onClick={() => goToSource(source)}>
            {art}
          </button>
        ) : (
          <span className="media-panel-art">{art}</span>
        )}
        <div className="media-panel-text">
          <strong>{title}</strong>
          {refused ? (
            <span>Не удалось воспроизвести</span>
          ) : ducked ? (
            <button type="button" className="link-button" aria-label={`Музыка приглушена до ${level} % на время разговора. Вернуть обычную громкость`} title="Вернуть обычную громкость до конца разговора" onClick={media.liftDuck}>
              Приглушено · {level} %
            </button>
          ) : source ? (
            <button type="button" className="link-button" onClick={() => goToSource(source)}>
              {item.label || 'К сообщению'}
            </button>
          ) : (
            <span>{item.label}</span>
          )}
        </div>
        <button type="button" aria-label={word} onClick={refused ? media.retry : media.toggle}>
          {playing ? <Pause size={18} weight="fill" /> : status === 'конец' ? <ArrowCounterClockwise size={18} /> : <Play size={18} weight="fill" />}
        </button>
        <button type="button" aria-label="Закрыть плеер" onClick={media.stop}>
          <X size={18} />
        </button>
      </div>
      {line ? <span className="media-panel-line" style={{ width: `${duration ? (position / duration) * 100 : 0}%` }} aria-hidden="true" /> : <FullRow />}
    </section>
  );
}
