// The media element of the current item and its controls: voice notes with their waveform, audio
// with its file line, video with its picture. It lives in the store's host element, which moves
// between the message, the mini window and the parking place without this element restarting.
import { ArrowCounterClockwise, CornersIn, CornersOut, DownloadSimple, Pause, PictureInPicture, Play, SpeakerHigh, SpeakerSlash } from '@phosphor-icons/react';
import { useCallback, useEffect, useEffectEvent, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { адресБезПодписи, адресПоказаМедиа, голосовоеВложение, isAttachmentSource, type KindedAttachment } from '../../../shared/attachments';
import { времяМедиа } from '../../../shared/messages';
import * as media from '../../../store/media';
import { saveAttachment } from '../download/download';
import { downloadHref, sizeText, voiceBarCount, waveformPath } from '../attachments/media-player';
import { volumeSettable } from './mediaVolume';
import { forgetPosition, recalledPosition, rememberPosition } from './playbackMemory';
import { watchVoiceBlob } from '../voice/voicePlayback';
import { bufferedFraction } from './buffered';
import { AID_TEXTS, playsOggOpus, useVoiceAid } from './voiceAid';
import { nextRate, rateText, storedVoiceRate } from './voiceRate';
import './media.css';
import { resolveApiUrl, resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface MediaPlayerProps {
  вложение: KindedAttachment & Record<string, unknown>;
  вид: 'audio' | 'video';
  ключ: string;
  пуск: boolean;
  подпись: string;
  номер: number;
}

const SLOW_MS = 10_000;
const HIDE_CONTROLS_MS = 2500;

export const EXPIRED_TEXT = 'Ссылка на просмотр устарела — обновите страницу или скачайте файл.';
const NETWORK_TEXT = 'Связь оборвалась, пока файл загружался.';
const UNPLAYABLE_TEXT = 'Этот браузер не умеет воспроизводить такой файл — его можно скачать.';
const GONE_TEXT = 'Файла больше нет на сервере.';
const STATUS_TEXTS = { expired: EXPIRED_TEXT, gone: GONE_TEXT };

/** The title shown for an item: voice notes by their kind, files by their name without a media extension. */
export function displayTitle(attachment: KindedAttachment & { name?: unknown }, kind: 'audio' | 'video'): string {
  if (голосовоеВложение(attachment)) return 'Голосовое сообщение';
  const name = typeof attachment.name === 'string' ? attachment.name.replace(/\.(mp3|wav|ogg|opus|flac|m4a|aac|mp4|webm|mkv|mov|avi)$/i, '') : '';
  return name || (kind === 'video' ? 'Видео' : 'Аудио');
}

const expired = (address: string) => {
  const e = new URL(address, location.href).searchParams.get('e');
  return e !== null && /^\d+$/.test(e) && Number(e) * 1000 < Date.now();
};

let headRunning = false;

/** One HEAD at a time refines a same-origin playback failure: gone or expired. */
async function refineFailure(address: string): Promise<string | null> {
  const url = new URL(address, location.href);
  if (url.origin !== location.origin || headRunning) return null;
  headRunning = true;
  try {
    const response = await fetch(url, { method: 'HEAD', credentials: 'same-origin' });
    if (response.status === 403 || response.status === 410) return EXPIRED_TEXT;
    if (response.status === 404) return GONE_TEXT;
    return null;
  } catch {
    return null;
  } finally {
    headRunning = false;
  }
}

/** Only an upload of the service or the page's own recording is ever played or linked. */
export function MediaPlayer(props: MediaPlayerProps) {
  return isAttachmentSource(props.вложение.url) ? <PlayerView {...props} /> : null;
}

function PlayerView({ вложение, вид, ключ, пуск, подпись, номер }: MediaPlayerProps) {
  const element = useRef<HTMLVideoElement & HTMLAudioElement>(null);
  const playButton = useRef<HTMLButtonElement>(null);
  const voice = голосовоеВложение(вложение);
  const storedDuration = typeof вложение.duration === 'number' ? вложение.duration : 0;
  // Played and fetched from the service's origin: in the program the page is served from elsewhere.
  const address = resolveApiUrl(адресПоказаМедиа(вложение.url) ?? вложение.url);
  const [status, setStatus] = useState<'грузится' | 'пауза' | 'идёт' | 'конец' | 'отказ'>('грузится');
  const [position, setPosition] = useState(0);
  const [dragging, setDragging] = useState<number | null>(null);
  const [duration, setDuration] = useState(storedDuration);
  const [rate, setRate] = useState(() => (voice ? storedVoiceRate() : 1));
  const [failure, setFailure] = useState<string | null>(null);
  const [slow, setSlow] = useState(false);
  const [audioOnly, setAudioOnly] = useState(вид === 'audio');
  const [controlsShown, setControlsShown] = useState(true);
  const [buffered, setBuffered] = useState(0);
  const volume = media.useMediaPlayer((state) => state.volume);
  const current = media.useMediaPlayer((state) => state.item?.id === номер);
  // Whether playing is wanted, kept across a voice aid being prepared.
  const wanted = useRef(пуск);

  const report = useCallback(
    (next: typeof status) => {
      setStatus(next);
      media.reportStatus(номер, next);
    },
    [номер],
  );

  const fail = useCallback(
    (text: string) => {
      setFailure(text);
      report('отказ');
    },
    [report],
  );
  const aid = useVoiceAid(address, storedDuration || undefined, STATUS_TEXTS, fail);
  // An engine without Ogg Opus never gets the stored file: the aid comes first.
  const [aidFirst] = useState(() => voice && адресБезПодписи(вложение.url).endsWith('.ogg') && !playsOggOpus());
  const source = aid.step !== 'none' ? (aid.url ?? undefined) : aidFirst ? undefined : address;

  /** The next voice aid, or the final failure when none is left. */
  const nextAid = useCallback(() => {
    if (aid.next()) report('грузится');
    else fail(AID_TEXTS.failed);
  }, [aid, fail, report]);

  const start = useCallback(() => {
    wanted.current = true;
    const node = element.current;
    if (!node || aid.pending) return;
    node.play().catch((error: unknown) => {
      if (error instanceof DOMException && error.name === 'AbortError') return;
      if (error instanceof DOMException && error.name === 'NotSupportedError' && voice) return nextAid();
      report('пауза');
    });
  }, [aid.pending, nextAid, report, voice]);

  const pause = useCallback(() => {
    wanted.current = false;
    element.current?.pause();
  }, []);

  const retry = useCallback(() => {
    const node = element.current;
    if (!node) return;
    setFailure(null);
    if (aid.step !== 'none') {
      report('грузится');
      return aid.retry();
    }
    const at = node.currentTime;
    node.load();
    node.currentTime = at;
    start();
  }, [aid, report, start]);

  const toggle = useCallback(() => {
    const node = element.current;
    if (!node) return;
    if (aid.pending) {
      wanted.current = !wanted.current;
      return;
    }
    if (status === 'отказ') return retry();
    if (node.paused || node.ended) start();
    else pause();
  }, [aid.pending, pause, retry, start, status]);

  // The store's controller acts through the latest handlers.
  const handlers = useRef({ toggle, retry, pause });
  useLayoutEffect(() => {
    handlers.current = { toggle, retry, pause };
  });

  // A finished aid becomes the source with the chosen rate, watched for stalls; playing resumes if wanted.
  const adoptRendition = useEffectEvent((node: HTMLMediaElement) => {
    node.defaultPlaybackRate = node.playbackRate = rate;
    if (wanted.current) start();
    return watchVoiceBlob(node, nextAid);
  });
  useEffect(() => {
    const node = element.current;
    return aid.url && node ? adoptRendition(node) : undefined;
  }, [aid.url]);

  // The element is set up once per item, with the rate, key and autoplay of that moment.
  const setUp = useEffectEvent((node: HTMLVideoElement & HTMLAudioElement) => {
    node.playbackRate = rate;
    const release = media.registerController(номер, {
      element: node,
      toggle: () => handlers.current.toggle(),
      retry: () => handlers.current.retry(),
      pause: () => handlers.current.pause(),
      retire: () => undefined,
    });
    if (пуск && (!document.activeElement || document.activeElement === document.body)) playButton.current?.focus({ preventScroll: true });
    if (aidFirst) nextAid();
    else if (пуск) start();
    return () => {
      release();
      if (!node.ended && node.currentTime > 0) rememberPosition(ключ, node.currentTime, !node.paused);
      node.pause();
    };
  });
  useEffect(() => {
    const node = element.current;
    if (!node || !current) return;
    return setUp(node);
  }, [номер, current]);

  // Leaving the loading state clears "slow"; anything but playing video shows the controls.
  // Adjusted while rendering, not in an effect.
  const [seen, setSeen] = useState({ status, вид });
  if (seen.status !== status || seen.вид !== вид) {
    setSeen({ status, вид });
    if (status !== 'грузится') setSlow(false);
    if (вид !== 'video' || status !== 'идёт') setControlsShown(true);
  }

  useEffect(() => {
    if (status !== 'грузится') return;
    const timer = setTimeout(() => setSlow(true), SLOW_MS);
    return () => clearTimeout(timer);
  }, [status]);

  useEffect(() => {
    if (вид !== 'video' || status !== 'идёт') return;
    let timer = setTimeout(() => setControlsShown(false), HIDE_CONTROLS_MS);
    const node = element.current?.parentElement;
    const onMove = () => {
      setControlsShown(true);
      clearTimeout(timer);
      timer = setTimeout(() => setControlsShown(false), HIDE_CONTROLS_MS);
    };
    node?.addEventListener('pointermove', onMove);
    return () => {
      clearTimeout(timer);
      node?.removeEventListener('pointermove', onMove);
    };
  }, [вид, status]);

  const onError = async () => {
    const code = element.current?.error?.code;
    // A voice note the engine cannot decode, or a rendition that failed, goes on to the next aid.
    if (voice && (aid.step !== 'none' || code === 3 || code === 4)) return nextAid();
    report('отказ');
    if (expired(address)) return setFailure(EXPIRED_TEXT);
    setFailure(code === 2 ? NETWORK_TEXT : UNPLAYABLE_TEXT);
    const refined = await refineFailure(address);
    if (refined) setFailure(refined);
  };

  const onLoadedMetadata = () => {
    const node = element.current!;
    if (!voice && Number.isFinite(node.duration)) setDuration(node.duration);
    if (вид === 'video' && node.videoWidth === 0) setAudioOnly(true);
    const kept = recalledPosition(ключ);
    if (kept && kept.at < (Number.isFinite(node.duration) ? node.duration : Infinity)) node.currentTime = kept.at;
  };

  const onBuffered = () => {
    const node = element.current;
    if (node) setBuffered(bufferedFraction(node.buffered, node.currentTime, node.duration));
  };

  const seekTo = (seconds: number) => {
    const node = element.current;
    if (!node || (voice && (status === 'грузится' || status === 'отказ'))) return;
    node.currentTime = Math.max(0, Math.min(seconds, duration || seconds));
    setPosition(node.currentTime);
  };

  const jump = (by: number) => element.current && seekTo(element.current.currentTime + by);

  const fullScreen = () => {
    const node = element.current as (HTMLVideoElement & { webkitEnterFullscreen?: () => void }) | null;
    if (!node) return;
    if (document.fullscreenElement) return void document.exitFullscreen().catch(() => undefined);
    const box = node.closest<HTMLElement>('.media-player') ?? node;
    if (typeof box.requestFullscreen === 'function') void box.requestFullscreen().catch(() => undefined);
    else node.webkitEnterFullscreen?.();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.target as HTMLElement;
    const inInput = target.tagName === 'INPUT';
    const key = event.key.toLowerCase();
    if ((event.key === ' ' && !target.closest('button, a, input')) || key === 'k' || key === 'л') toggle();
    else if (key === 'j' || key === 'о') jump(-10);
    else if (key === 'l' || key === 'д') jump(10);
    else if (event.key === 'ArrowLeft' && !inInput) jump(-5);
    else if (event.key === 'ArrowRight' && !inInput) jump(5);
    else if (key === 'm' || key === 'ь') media.toggleMute();
    else if ((key === 'f' || key === 'а') && вид === 'video') fullScreen();
    else return;
    event.preventDefault();
  };

  const shown = dragging ?? position;
  const atEdge = status === 'конец' || shown === 0;
  const timeText = voice ? времяМедиа(atEdge ? duration : shown) : `${времяМедиа(shown)} / ${времяМедиа(duration)}`;
  const playWord = status === 'конец' ? 'Сначала' : status === 'идёт' ? 'Пауза' : вид === 'video' && !audioOnly ? 'Играть' : 'Слушать';
  const name = typeof вложение.name === 'string' && вложение.name !== '' ? вложение.name : displayTitle(вложение, вид);
  const size = sizeText(вложение.bytes);
  const muted = volume.тихо || volume.уровень === 0;
  const poster = вид === 'video' && isAttachmentSource(вложение.thumbUrl) && вложение.thumbUrl !== вложение.url ? вложение.thumbUrl : undefined;

  const seekRange = (
    <input
      type="range"
      className="media-seek"
      style={{ ['--buffered' as string]: `${buffered * 100}%` }}
      min={0}
      max={duration || 0}
      step={0.1}
      value={Math.min(shown, duration || 0)}
      aria-label={voice ? `Перемотка: ${подпись}` : 'Перемотка'}
      aria-valuetext={`${времяМедиа(shown)} из ${времяМедиа(duration)}`}
      disabled={voice && (status === 'грузится' || status === 'отказ')}
      onPointerDown={() => setDragging(position)}
      onChange={(event) => (dragging !== null ? setDragging(Number(event.target.value)) : seekTo(Number(event.target.value)))}
      onPointerUp={(event) => {
        seekTo(Number((event.target as HTMLInputElement).value));
        setDragging(null);
      }}
    />
  );
  const controls = (
    <>
      <button ref={playButton} type="button" className="media-play" aria-label={`${status === 'отказ' ? 'Ещё раз' : playWord}: ${подпись}`} onClick={toggle}>
        {status === 'идёт' ? <Pause size={18} weight="fill" /> : status === 'конец' ? <ArrowCounterClockwise size={18} /> : <Play size={18} weight="fill" />}
      </button>
      {voice ? (
        <span className="media-wave" style={{ width: 4 * voiceBarCount(duration), ['--played' as string]: `${duration > 0 ? (shown / duration) * 100 : 0}%` }}>
          <svg viewBox={`0 0 ${4 * voiceBarCount(duration)} 32`} aria-hidden="true">
            <path d={waveformPath(voiceBarCount(duration), typeof вложение.waveform === 'string' ? вложение.waveform : undefined)} />
          </svg>
          {seekRange}
        </span>
      ) : (
        seekRange
      )}
      <span className="media-time">{timeText}</span>
      <button
        type="button"
        className="media-rate"
        aria-label={`Скорость ${rateText(rate)}`}
        onClick={() => {
          const next = nextRate(rate, voice);
          setRate(next);
          if (element.current) element.current.playbackRate = next;
        }}
      >
        {rateText(rate)}
      </button>
      {voice ? null : (
        <>
          <button type="button" aria-pressed={muted} aria-label={muted ? 'Включить звук' : 'Выключить звук'} onClick={media.toggleMute}>
            {muted ? <SpeakerSlash size={18} /> : <SpeakerHigh size={18} />}
          </button>
          {volumeSettable() ? (
            <input
              type="range"
              className="media-volume"
              min={0}
              max={1}
              step={0.05}
              value={muted ? 0 : volume.уровень}
              aria-label="Громкость"
              aria-valuetext={`${Math.round((muted ? 0 : volume.уровень) * 100)} %`}
              onChange={(event) => {
                const level = Number(event.target.value);
                media.setVolume(level, level === 0);
              }}
            />
          ) : null}
        </>
      )}
      {вид === 'video' && !audioOnly ? (
        <>
          {document.pictureInPictureEnabled ? (
            <button type="button" aria-label="Картинка в картинке" onClick={() => void (element.current as HTMLVideoElement).requestPictureInPicture().catch(() => undefined)}>
              <PictureInPicture size={18} />
            </button>
          ) : null}
          <button type="button" aria-label={document.fullscreenElement ? 'Выйти из полноэкранного режима' : 'Во весь экран'} onClick={fullScreen}>
            {document.fullscreenElement ? <CornersIn size={18} /> : <CornersOut size={18} />}
          </button>
        </>
      ) : null}
    </>
  );

  const notes = (
    <>
      {slow && status === 'грузится' ? (
        <p className="media-note">
          Долго загружается.{' '}
          <a href={downloadHref(вложение)} download={name} onClick={(event) => (event.preventDefault(), void saveAttachment(вложение, name))}>
            Скачать файл
          </a>
        </p>
      ) : null}
      {failure ? (
        <div className="media-note" role="alert">
          <p>{failure}</p>
          {failure !== EXPIRED_TEXT ? (
            <button type="button" onClick={toggle}>
              Ещё раз
            </button>
          ) : null}
          <button type="button" onClick={() => void saveAttachment(вложение, name)}>
            Скачать
          </button>
        </div>
      ) : null}
    </>
  );

  const Element = вид === 'video' ? 'video' : 'audio';
  const mediaElement = (
    <Element
      ref={element}
      src={source}
      preload="metadata"
      poster={resolveApiUrlMaybe(Element === 'video' ? poster : undefined)}
      playsInline
      onPlaying={() => report('идёт')}
      onPause={() => report(element.current?.ended ? 'конец' : 'пауза')}
      onWaiting={() => report('грузится')}
      onCanPlay={() => status === 'грузится' && report(element.current?.paused ? 'пауза' : 'идёт')}
      onEnded={() => (forgetPosition(ключ), report('конец'))}
      onLoadedMetadata={onLoadedMetadata}
      onTimeUpdate={() => setPosition(element.current?.currentTime ?? 0)}
      onProgress={onBuffered}
      onSeeking={onBuffered}
      onError={() => void onError()}
      onClick={вид === 'video' ? toggle : undefined}
      onDoubleClick={вид === 'video' ? fullScreen : undefined}
    />
  );

  const groupLabel = voice ? подпись : `${вид === 'video' ? 'Видео' : 'Аудио'}: ${подпись}`;
  return (
    <div
      className={`media-player media-${voice ? 'voice' : вид === 'video' && !audioOnly ? 'video' : 'audio'}`}
      role="group"
      aria-label={groupLabel}
      data-item={номер}
      data-status={status}
      data-controls={controlsShown ? '' : undefined}
      onKeyDown={onKeyDown}
    >
      {вид === 'video' && !audioOnly ? (
        <>
          <div className="media-topbar">
            <span>{name}</span>
            <span>{size}</span>
            <button type="button" aria-label={`Скачать ${name}, ${size}`} onClick={() => void saveAttachment(вложение, name)}>
              <DownloadSimple size={18} />
            </button>
          </div>
          {mediaElement}
          {status === 'грузится' ? <span className="media-spinner" aria-hidden="true" /> : null}
          {notes}
          <div className="media-controls">{controls}</div>
        </>
      ) : (
        <>
          {mediaElement}
          {voice ? null : (
            <div className="media-file">
              <span className="media-name">{name}</span>
              <a
                href={downloadHref(вложение)}
                download={name}
                aria-label={`Скачать ${name}, ${size}`}
                onClick={(event) => (event.preventDefault(), void saveAttachment(вложение, name))}
              >
                <DownloadSimple size={16} />
              </a>
            </div>
          )}
          <div className="media-controls">{controls}</div>
          {notes}
        </>
      )}
    </div>
  );
}

