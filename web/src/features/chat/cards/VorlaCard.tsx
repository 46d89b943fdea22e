// The sibling music service's card for a shared track, album, playlist or artist: it plays through
// the page-wide player when the service is configured, else it opens the item there.
import { CaretLeft, CaretRight, MusicNotes, Pause, Play } from '@phosphor-icons/react';
import { useVorlaConfig } from '../../../services/vorla/vorlaConfig';
import { VORLA_ATTRIBUTION, VORLA_GENERIC_SUBTITLE, VORLA_GENERIC_TITLE, VORLA_KIND_WORD, vorlaShareUrl, vorlaTarget, type VorlaTarget } from '../../../shared/musicCards';
import { склонение } from '../../../shared/text';
import * as vorla from '../../vorlaPlayer';
import { handleLinkClick, safeMediaSource } from '../markdown';
import type { LinkPreview } from './LinkPreviewCard';
import './cards.css';

const sameTarget = (a: VorlaTarget | null, b: VorlaTarget) => a?.kind === b.kind && a.id === b.id;
const STATUS_WORD: Partial<Record<vorla.VorlaStatus, string>> = { loading: 'Загружается', playing: 'Играет', paused: 'Пауза' };

function OpenLink({ address, title, children }: { address: string; title: string; children?: React.ReactNode }) {
  return (
    <a className="vorla-open" href={address} target="_blank" rel="noreferrer noopener" aria-label={`Открыть «${title}» в Vorla`} onClick={(event) => handleLinkClick(event, address)}>
      {children ?? 'Открыть в Vorla'}
    </a>
  );
}

export function VorlaCard({ preview }: { preview: LinkPreview }) {
  const site = useVorlaConfig((state) => state.config?.site);
  const player = vorla.useVorlaPlayer();
  const music = preview.music;
  const target = music ? vorlaTarget(music.kind, music.id) : null;
  const track = vorla.currentVorlaTrack(player);
  const current = target !== null && (target.kind === 'track' ? track?.id === target.id : sameTarget(player.origin, target));
  const position = vorla.useVorlaProgress(current && player.index >= 0);
  // A record the card cannot read falls back to the plain link card.
  if (!music || !target) throw new Error('музыкальная карточка без цели');
  const title = preview.title || VORLA_GENERIC_TITLE;
  const description = preview.description || '';
  const tone = vorla.readTone(music.tone);
  const address = vorlaShareUrl(target, site);
  const playable = site !== undefined && target.kind !== 'artist';
  const listLoading = sameTarget(player.listLoading, target);
  const status: vorla.VorlaStatus = listLoading ? 'loading' : current ? player.status : 'idle';
  const failure = current ? player.failure : null;
  const busy = status === 'playing' || status === 'loading';
  const label = `${VORLA_KIND_WORD[target.kind]}: ${title}${description ? ` — ${description}` : ''}. ${VORLA_ATTRIBUTION}`;
  const primary = () => {
    if (listLoading) return vorla.pauseVorla();
    if (current && status === 'error') return vorla.retryVorla();
    if (current && status !== 'idle') return vorla.toggleVorla();
    if (target.kind !== 'track') return void vorla.playVorlaList(target.kind, target.id);
    const cover = safeMediaSource(preview.image?.thumbUrl) ?? null;
    vorla.playVorla([{ id: target.id, title, artist: description, cover, tone }], 0, target);
  };
  const playLabel = listLoading ? 'Остановить загрузку' : busy ? 'Пауза' : 'Слушать';
  const list = target.kind === 'album' || target.kind === 'playlist';
  const loaded = current && list && player.queue.length > 0;
  return (
    <article className="vorla-card" data-status={status} aria-label={label} style={vorla.toneStyle(tone)}>
      <div className="vorla-card-main">
        {playable && !list ? (
          <button type="button" className="vorla-round" aria-label={playLabel} onClick={primary}>
            {busy ? <Pause size={20} weight="fill" /> : <Play size={20} weight="fill" />}
          </button>
        ) : (
          <span className="vorla-mark" aria-hidden="true">
            <MusicNotes size={24} weight="fill" />
          </span>
        )}
        <span className="vorla-text">
          {playable && list ? null : <span className="vorla-kind">{VORLA_KIND_WORD[target.kind]}</span>}
          <strong>{title}</strong>
          <span>{description || (playable ? '' : VORLA_GENERIC_SUBTITLE)}</span>
        </span>
      </div>
      {playable && list ? (
        <div className="vorla-chips">
          <span className="vorla-chip">{VORLA_KIND_WORD[target.kind]}</span>
          {loaded ? <span className="vorla-chip">{`${player.queue.length} ${склонение(player.queue.length, ['трек', 'трека', 'треков'])}`}</span> : null}
          {current && status === 'playing' && track ? (
            <span className="vorla-chip vorla-now">
              <span className="vorla-bars" aria-hidden="true" />
              {track.title}
            </span>
          ) : null}
          <span className="vorla-list-controls">
            {loaded && player.queue.length > 1 ? (
              <button type="button" aria-label="Предыдущий трек" onClick={vorla.prevVorla}>
                <CaretLeft size={16} />
              </button>
            ) : null}
            <button type="button" className="vorla-listen" onClick={primary}>
              {busy ? 'Пауза' : 'Слушать'}
            </button>
            {loaded && player.queue.length > 1 ? (
              <button type="button" aria-label="Следующий трек" disabled={!vorla.vorlaHasNext(player)} onClick={vorla.nextVorla}>
                <CaretRight size={16} />
              </button>
            ) : null}
          </span>
        </div>
      ) : null}
      <vorla.VorlaMeta failure={failure} time={current && player.index >= 0 ? vorla.vorlaTimeText(position, player.duration) : null}>
        {playable ? <OpenLink address={address} title={title} /> : null}
      </vorla.VorlaMeta>
      {!playable ? <OpenLink address={address} title={title} /> : null}
      {current && player.index >= 0 ? <vorla.VorlaSeek title={title} position={position} duration={player.duration} /> : null}
      <span className="sr-only" role="status">
        {failure ? vorla.failureWords(failure).текст : current ? (STATUS_WORD[status] ?? '') : ''}
      </span>
    </article>
  );
}
