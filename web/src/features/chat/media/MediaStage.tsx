// Mounts the player of the current item into the store's host element, and the mini window that
// takes a video when its message is out of sight. The frame mounts it once.
import { ArrowSquareOut, ArrowsOutCardinal, SpeakerSimpleHigh, X } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import * as store from '../../../store';
import * as media from '../../../store/media';
import { displayTitle, MediaPlayer } from './MediaPlayer';
import { useInCall, useRemoteSpeaking } from './callActivity';
import { useSystemMediaSession } from './systemMediaSession';
import { MediaPanel } from './MediaPanel';
import { cornerOfPoint, NEXT_CORNER, type Corner } from './miniWindowCorner';
import { goToSource } from './sourcePlace';

function MiniWindow() {
  const item = media.useMediaPlayer((state) => state.item);
  const place = media.useMediaPlayer((state) => state.place);
  const corner = media.useMediaPlayer((state) => state.prefs.corner) as Corner;
  const body = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [dragAt, setDragAt] = useState<{ x: number; y: number } | null>(null);
  const grab = useRef<{ dx: number; dy: number } | null>(null);

  useEffect(() => {
    media.setWindowElement(body.current);
    return () => media.setWindowElement(null);
  }, []);

  const shown = item?.kind === 'video' && place === 'window';
  const title = item ? displayTitle(item.attachment, item.kind) : '';
  const width = Number(item?.attachment.width) || 16;
  const height = Number(item?.attachment.height) || 9;

  const onDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if ((event.target as HTMLElement).closest('button') || !box.current) return;
    const rect = box.current.getBoundingClientRect();
    grab.current = { dx: event.clientX - rect.left, dy: event.clientY - rect.top };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (grab.current) setDragAt({ x: event.clientX - grab.current.dx, y: event.clientY - grab.current.dy });
  };
  const onUp = () => {
    if (!grab.current || !box.current) return;
    grab.current = null;
    const rect = box.current.getBoundingClientRect();
    media.updatePrefs({ corner: cornerOfPoint(rect.left + rect.width / 2, rect.top + rect.height / 2, innerWidth, innerHeight) });
    setDragAt(null);
  };

  return (
    <div
      ref={box}
      className="media-window"
      data-corner={corner}
      hidden={!shown}
      role="region"
      aria-label={`Видео в мини-окне: ${title}`}
      style={{ aspectRatio: `${width} / ${height}`, ...(dragAt ? { left: dragAt.x, top: dragAt.y, right: 'auto', bottom: 'auto' } : {}) }}
    >
      <div className="media-window-bar" onPointerDown={onDown} onPointerMove={onMove} onPointerUp={onUp} onPointerCancel={onUp}>
        <span>{title}</span>
        <button
          type="button"
          aria-label="К сообщению"
          onClick={() => item && goToSource(item.source)}
        >
          <ArrowSquareOut size={16} />
        </button>
        <button type="button" aria-label="Перенести в другой угол" onClick={() => media.updatePrefs({ corner: NEXT_CORNER[corner] })}>
          <ArrowsOutCardinal size={16} />
        </button>
        <button type="button" aria-label="Скрыть видео, звук оставить" title="Только звук" onClick={media.hideVideo}>
          <SpeakerSimpleHigh size={16} />
        </button>
        <button type="button" aria-label="Закрыть видео" title="Закрыть" onClick={media.stop}>
          <X size={16} />
        </button>
      </div>
      <div ref={body} className="media-window-body" />
    </div>
  );
}

/** A direct conversation is labelled by its name; a channel of the open server as "#channel · server". */
function labelSource(source: media.MediaSource): { source: media.MediaSource; label: string } {
  const app = store.useApp.getState();
  const dm = app.dms.find((item) => item.id === source.channelId);
  if (dm) return { source: { ...source, guildId: '' }, label: dm.name || dm.members.map((member) => member.nickname || member.name).join(', ') };
  const channel = app.guild?.channels.find((item) => item.id === source.channelId);
  return { source, label: channel && app.guild ? `#${channel.name} · ${app.guild.name}` : '' };
}

const SPEECH_RELEASE_MS = 700;

/** Tells the player about calls; with the "speech" duck a pause in speech lifts it after 700 ms. */
function useDuckingReports() {
  const inCall = useInCall();
  const speaking = useRemoteSpeaking();
  const [heard, setHeard] = useState(speaking);
  // Speech starting counts at once; adjusted while rendering, not in an effect.
  const [speakingSeen, setSpeakingSeen] = useState(speaking);
  if (speakingSeen !== speaking) {
    setSpeakingSeen(speaking);
    if (speaking) setHeard(true);
  }
  useEffect(() => {
    if (speaking) return;
    const timer = setTimeout(() => setHeard(false), SPEECH_RELEASE_MS);
    return () => clearTimeout(timer);
  }, [speaking]);
  useEffect(() => media.reportCall(inCall, inCall && heard), [inCall, heard]);
  useSystemMediaSession(inCall);
}

export function MediaStage({ narrow }: { narrow: boolean }) {
  const item = media.useMediaPlayer((state) => state.item);
  const panel = media.useMediaPlayer((state) => state.prefs.panel);
  const ended = media.useMediaPlayer((state) => state.status === 'конец');
  useEffect(() => media.setSourceLabeller(labelSource), []);
  useDuckingReports();
  return (
    <>
      {item && media.host
        ? createPortal(
            <MediaPlayer key={item.id} вложение={item.attachment} вид={item.kind} ключ={item.key} пуск подпись={item.label || displayTitle(item.attachment, item.kind)} номер={item.id} />,
            media.host,
          )
        : null}
      <MiniWindow />
      {narrow && panel !== 'off' && !ended ? <MediaPanel variant="strip" /> : null}
    </>
  );
}
