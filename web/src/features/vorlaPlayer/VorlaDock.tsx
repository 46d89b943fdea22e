// The floating island of the sibling service's player: the current track with its controls, the
// time and seek slider, the music volume, the link to the track there and the close button.
import { CaretLeft, CaretRight, Pause, Play, SpeakerHigh, SpeakerSlash, X } from '@phosphor-icons/react';
import { useVorlaConfig } from '../../services/vorla/vorlaConfig';
import { VORLA_ATTRIBUTION } from '../../shared/musicCards';
import { currentVorlaTrack, nextVorla, prevVorla, stopVorla, toggleVorla, useVorlaPlayer, vorlaHasNext } from './player';
import { toneStyle, useVorlaProgress, VorlaCover, VorlaMeta, VorlaSeek, vorlaTimeText } from './progress';
import { useVorlaMediaSession } from './vorlaMediaSession';
import { VolumePanel } from './VolumePanel';

function playLabel(status: string, listLoading: boolean): string {
  if (status === 'playing') return 'Пауза';
  if (status === 'loading' || listLoading) return 'Остановить загрузку';
  return 'Слушать';
}

export function VorlaDock({ variant = 'dock', hidden = false }: { variant?: 'dock' | 'inline'; hidden?: boolean }) {
  const player = useVorlaPlayer();
  const site = useVorlaConfig((state) => state.config?.site);
  const track = currentVorlaTrack(player);
  const position = useVorlaProgress(track !== null && !hidden);
  useVorlaMediaSession();
  if (!track || hidden) return null;
  const many = player.queue.length > 1;
  const label = `Плеер: ${track.title}${track.artist ? ` — ${track.artist}` : ''}. ${VORLA_ATTRIBUTION}`;
  const busy = player.status === 'playing' || player.status === 'loading';
  return (
    <section className="vorla-dock" data-variant={variant} data-status={player.status} aria-label={label} style={toneStyle(track.tone)}>
      <div className="vorla-dock-row">
        <VorlaCover url={track.cover} title={track.title} />
        <div className="vorla-dock-text">
          <strong>{track.title}</strong>
          {track.artist ? <span>{track.artist}</span> : null}
        </div>
        <div className="vorla-dock-controls">
          {many ? (
            <button type="button" aria-label="Предыдущий трек" onClick={prevVorla}>
              <CaretLeft size={16} />
            </button>
          ) : null}
          <button type="button" className="vorla-round" aria-label={playLabel(player.status, player.listLoading !== null)} onClick={toggleVorla}>
            {busy ? <Pause size={18} weight="fill" /> : <Play size={18} weight="fill" />}
          </button>
          {many ? (
            <button type="button" aria-label="Следующий трек" disabled={!vorlaHasNext(player)} onClick={nextVorla}>
              <CaretRight size={16} />
            </button>
          ) : null}
        </div>
      </div>
      <VorlaMeta failure={player.failure} time={vorlaTimeText(position, player.duration)}>
        <span className="vorla-dock-extra">
          <VolumePanel mutedIcon={<SpeakerSlash size={16} />} icon={<SpeakerHigh size={16} />} />
          {site ? (
            <a className="vorla-open" href={`${site}/track/${track.id}`} target="_blank" rel="noreferrer noopener">
              Открыть в Vorla
            </a>
          ) : null}
          <button type="button" aria-label="Закрыть плеер" onClick={stopVorla}>
            <X size={16} />
          </button>
        </span>
      </VorlaMeta>
      <VorlaSeek title={track.title} position={position} duration={player.duration} />
    </section>
  );
}
