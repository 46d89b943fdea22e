// The native music preview as the page shows it: cover, title, status line, the player's controls
// and seek bar, choosing a player, and who sees the track.
import { MusicNotes, Pause, Play, SkipBack, SkipForward } from '@phosphor-icons/react';
import { useEffect, useId, useState, useSyncExternalStore } from 'react';
import { Section } from '../parts';
import { createMusicPreviewController, type MusicPreviewController, type Phase, type PreviewSnapshot } from './musicPreviewController';
import { PreviewSeekBar } from './PreviewSeekBar';
import { resolveApiUrlMaybe } from '../../../../services/api/serviceOrigins';

const PHASE_TEXT: Readonly<Record<Phase, string>> = {
  off: 'Плеер не подключён',
  loading: 'Получаем список плееров…',
  choosing: 'Выберите свой плеер',
  starting: 'Подключаем плеер…',
  waiting: 'Обновляем сведения о треке…',
  playing: 'Воспроизводится',
  paused: 'На паузе',
  stopped: 'Сейчас ничего не воспроизводится',
  empty: 'Доступные плееры не найдены',
  missing: 'Плеер больше недоступен',
  error: 'Не удалось подключить плеер',
};
const CONNECTED: readonly Phase[] = ['starting', 'waiting', 'playing', 'paused', 'stopped'];

export function statusLine(snapshot: PreviewSnapshot): string {
  if (snapshot.blocked) return snapshot.blocked;
  switch (snapshot.availability) {
    case 'checking':
      return 'Проверяем возможность подключения…';
    case 'error':
      return 'Не удалось проверить подключение. Повторите проверку.';
    case 'update-needed':
      return 'Обновите QUORIN, чтобы подключить музыкальный плеер.';
    case 'unavailable':
      return 'Подключение музыкального плеера доступно в приложении QUORIN для Windows.';
    default:
      break;
  }
  if (snapshot.command) return snapshot.command.state === 'unknown' ? 'Ожидаем ответ плеера…' : 'Плеер выполняет команду…';
  return PHASE_TEXT[snapshot.phase];
}

function Controls({ snapshot, controller }: { snapshot: PreviewSnapshot; controller: MusicPreviewController }) {
  const offered = snapshot.controls;
  const enabled = snapshot.blocked === null && snapshot.command === null && snapshot.controlsAvailable;
  if (!snapshot.controlsAvailable) return <p className="set-hint">В этой версии приложения доступен просмотр трека. Для кнопок управления обновите QUORIN.</p>;
  if (!offered || !(offered.previous || offered.next || offered.play || offered.pause)) return <p className="set-hint">Плеер не передал доступные команды управления.</p>;
  const playing = snapshot.phase === 'playing';
  const main = playing ? 'pause' : 'play';
  return (
    <div className="music-controls" role="group" aria-label="Управление плеером">
      {offered.previous ? (
        <button type="button" className="icon-button" aria-label="Предыдущий трек" disabled={!enabled} onClick={() => controller.command('previous')}>
          <SkipBack size={20} weight="fill" />
        </button>
      ) : null}
      {offered[main] ? (
        <button type="button" className="icon-button music-main" aria-label={playing ? 'Пауза' : 'Воспроизвести'} disabled={!enabled} onClick={() => controller.command(main)}>
          {playing ? <Pause size={22} weight="fill" /> : <Play size={22} weight="fill" />}
        </button>
      ) : null}
      {offered.next ? (
        <button type="button" className="icon-button" aria-label="Следующий трек" disabled={!enabled} onClick={() => controller.command('next')}>
          <SkipForward size={20} weight="fill" />
        </button>
      ) : null}
    </div>
  );
}

function Choosing({ snapshot, controller }: { snapshot: PreviewSnapshot; controller: MusicPreviewController }) {
  const id = useId();
  return (
    <div className="music-choose">
      <p className="set-choice-label">Какой плеер подключить</p>
      <label htmlFor={id} className="set-hint">
        Медиаплеер
      </label>
      <select id={id} className="music-select" value={snapshot.sourceKey ?? ''} onChange={(event) => controller.choose(event.target.value)}>
        <option value="" disabled>
          Выберите медиаплеер
        </option>
        {snapshot.sources.map((source) => (
          <option key={source.key} value={source.key}>
            {source.label}
          </option>
        ))}
      </select>
      <p className="set-hint">QUORIN получит название трека, исполнителя и обложку из выбранного плеера. Кнопки здесь управляют только им. Подключение действует, пока открыт этот раздел.</p>
      <div className="set-buttons">
        <button type="button" className="button" disabled={!snapshot.sourceKey} onClick={() => controller.start()}>
          Подключить плеер
        </button>
        <button type="button" className="button small" onClick={() => controller.stop()}>
          Отмена
        </button>
      </div>
    </div>
  );
}

function ConnectButton({ snapshot, controller }: { snapshot: PreviewSnapshot; controller: MusicPreviewController }) {
  if (snapshot.availability !== 'ready') {
    if (snapshot.availability === 'error' || snapshot.availability === 'update-needed')
      return (
        <button type="button" className="button small" onClick={() => controller.check()}>
          Повторить проверку
        </button>
      );
    return null;
  }
  const label = snapshot.phase === 'empty' ? 'Обновить список' : snapshot.phase === 'error' || snapshot.phase === 'missing' ? 'Подключить снова' : snapshot.phase === 'off' ? 'Подключить плеер' : null;
  if (!label) return null;
  return (
    <button type="button" className="button" disabled={snapshot.blocked !== null} onClick={() => controller.connect()}>
      {label}
    </button>
  );
}

export function MusicPreview({ privacyHidden, controllerFor = createMusicPreviewController }: { privacyHidden: boolean; controllerFor?: () => MusicPreviewController }) {
  const [controller] = useState(controllerFor);
  useEffect(() => {
    controller.mount();
    return () => controller.unmount();
  }, [controller]);
  useEffect(() => controller.setPrivacyHidden(privacyHidden));
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  const connected = CONNECTED.includes(snapshot.phase);
  const track = snapshot.track;
  const source = snapshot.sources.find((item) => item.key === snapshot.sourceKey);
  const canSeek = controller.canCommand('seek');
  return (
    <Section title="Музыкальный плеер">
      <div className="music-card">
        {track?.artUrl ? (
          <img className="music-cover" src={resolveApiUrlMaybe(track.artUrl)} alt="" />
        ) : (
          <span className="music-cover" aria-hidden="true">
            <MusicNotes size={28} />
          </span>
        )}
        <div className="music-text">
          <b>{track?.title || (connected ? 'В плеере пока нет названия трека' : 'Ваш музыкальный плеер')}</b>
          {connected ? track?.artist ? <span>{track.artist}</span> : null : <span>Подключите свой плеер, чтобы видеть трек и управлять воспроизведением из QUORIN.</span>}
          {connected && source ? <span className="music-source">{source.label}</span> : null}
          <span className="music-status" role="status">
            {statusLine(snapshot)}
          </span>
        </div>
      </div>
      {snapshot.notice ? <p className="set-hint">{snapshot.notice}</p> : null}
      {connected ? (
        <>
          <Controls snapshot={snapshot} controller={controller} />
          {track && track.durationMs > 0 ? (
            <PreviewSeekBar track={track} playing={snapshot.phase === 'playing'} canSeek={canSeek} frameRevision={snapshot.frameRevision} onSeek={(positionMs, startedOn) => controller.command('seek', { positionMs, startedOn })} />
          ) : null}
          <div className="music-source-row">
            <button type="button" className="button small" onClick={() => controller.connect()}>
              Другой плеер
            </button>
            <button type="button" className="button small" aria-label="Отключить плеер от QUORIN" onClick={() => controller.stop()}>
              Отключить
            </button>
          </div>
        </>
      ) : snapshot.phase === 'choosing' ? (
        <Choosing snapshot={snapshot} controller={controller} />
      ) : (
        <div className="set-buttons">
          <ConnectButton snapshot={snapshot} controller={controller} />
        </div>
      )}
      {snapshot.phase === 'empty' ? <p className="set-hint">Запустите музыку в плеере, который передаёт сведения о треке в Windows, затем обновите список.</p> : null}
      <div className="set-card music-visibility">
        <span className="set-choice-label">Видимость музыки</span>
        <span>Сведения о треке видны только вам. Публичный показ пока недоступен.</span>
        <b>Только вы</b>
      </div>
    </Section>
  );
}
