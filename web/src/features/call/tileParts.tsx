// The pieces of a camera tile: its video, the zoom mark and the chip that restarts a stalled camera.
import { ArrowsClockwise, CornersIn, CornersOut } from '@phosphor-icons/react';
import { memo, useEffect, useRef, useState, type KeyboardEvent, type SyntheticEvent } from 'react';
import { useVoice } from '../../store/voice';
import { AT_REST, zoomTransform, type CamZoom } from './camZoom';

const STALL_BUSY_MS = 4000;

export interface TileVideoProps {
  stream: MediaStream;
  mirror: boolean;
  fit: 'cover' | 'contain';
  zoom?: CamZoom;
  label?: string;
}

export const TileVideo = memo(function TileVideo({ stream, mirror, fit, zoom = AT_REST, label }: TileVideoProps) {
  const video = useRef<HTMLVideoElement>(null);
  const facing = useVoice((state) => state.camFacing);
  const mirrored = mirror && facing !== 'environment';
  useEffect(() => {
    const element = video.current;
    if (!element) return;
    element.srcObject = stream;
    return () => {
      element.srcObject = null;
    };
  }, [stream]);
  return <video ref={video} className="call-tile-cam" data-fit={fit} muted autoPlay playsInline aria-label={label} style={{ transform: zoomTransform(zoom, mirrored) }} />;
});

const stop = (event: SyntheticEvent) => event.stopPropagation();
const pressKey = (event: KeyboardEvent, act: () => void) => {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  event.stopPropagation();
  act();
};

export function TileZoomButton({ развёрнут, onНажать }: { развёрнут: boolean; onНажать: () => void }) {
  const label = развёрнут ? 'Свернуть кадр' : 'Развернуть кадр';
  return (
    <span
      role="button"
      tabIndex={0}
      className="call-zoom"
      aria-label={label}
      data-tip={label}
      onClick={(event) => {
        event.stopPropagation();
        onНажать();
      }}
      onDoubleClick={stop}
      onKeyDown={(event) => pressKey(event, onНажать)}
    >
      {развёрнут ? <CornersIn size={14} weight="bold" /> : <CornersOut size={14} weight="bold" />}
    </span>
  );
}

/** Shown for a remote camera whose picture stopped; a press asks the engine to restart it. */
export function CameraStalledChip({ identity, подпись }: { identity: string; подпись: string }) {
  const stalled = useVoice((state) => state.participants.some((participant) => !participant.isLocal && participant.identity === identity && participant.камераСтоит === true));
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!busy) return;
    const timer = setTimeout(() => setBusy(false), STALL_BUSY_MS);
    return () => clearTimeout(timer);
  }, [busy]);
  if (!stalled) return null;
  const restart = () => {
    if (busy) return;
    useVoice.getState().переподключитьКамеру(identity);
    setBusy(true);
  };
  return (
    <span
      role="button"
      tabIndex={0}
      className="call-stalled"
      aria-busy={busy || undefined}
      aria-label={busy ? `Переподключаю камеру: ${подпись}` : `Камера ${подпись} не обновляется — переподключить`}
      data-tip={busy ? undefined : 'Картинка не обновляется — переподключить камеру'}
      onPointerDown={stop}
      onDoubleClick={stop}
      onClick={(event) => {
        event.stopPropagation();
        restart();
      }}
      onKeyDown={(event) => pressKey(event, restart)}
    >
      <ArrowsClockwise size={12} weight="bold" />
      {busy ? 'Переподключаю…' : 'Обновить кадр'}
    </span>
  );
}
