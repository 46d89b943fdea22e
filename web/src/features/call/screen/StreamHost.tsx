// What a share's host element shows: the picture, or why there is none yet. The video is bound
// only while visible; its height and its presented frame rate are reported to the view store.
import { useEffect, useRef } from 'react';
import type { Participant, ScreenSourceDescription } from '../../../store/voice';
import { useScreenView } from './useScreenView';

const FPS_WINDOW_MS = 500;
const FPS_RESET_MS = 2000;
const MAX_HEIGHT = 16384;

function Picture({ identity, stream, visible }: { identity: string; stream: MediaStream; visible: boolean }) {
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const element = video.current;
    if (!element) return;
    element.srcObject = visible ? stream : null;
    if (!visible) return;
    const view = useScreenView.getState();
    const height = () => {
      const h = element.videoHeight;
      if (h >= 1 && h <= MAX_HEIGHT) view.reportHeight(identity, h);
    };
    element.addEventListener('loadedmetadata', height);
    element.addEventListener('resize', height);
    let frames = 0;
    let since = performance.now();
    let lastFrame = since;
    let handle = 0;
    const onFrame = () => {
      const now = performance.now();
      frames += 1;
      lastFrame = now;
      if (now - since >= FPS_WINDOW_MS) {
        view.reportFps(identity, (frames * 1000) / (now - since));
        frames = 0;
        since = now;
      }
      handle = 'requestVideoFrameCallback' in element ? element.requestVideoFrameCallback(onFrame) : 0;
    };
    handle = 'requestVideoFrameCallback' in element ? element.requestVideoFrameCallback(onFrame) : 0;
    const watch = setInterval(() => {
      if (performance.now() - lastFrame > FPS_RESET_MS) {
        view.reportFps(identity, 0);
        frames = 0;
        since = performance.now();
      }
    }, 1000);
    return () => {
      element.removeEventListener('loadedmetadata', height);
      element.removeEventListener('resize', height);
      if ('cancelVideoFrameCallback' in element) element.cancelVideoFrameCallback(handle);
      clearInterval(watch);
    };
  }, [identity, stream, visible]);
  return <video ref={video} className="ss-video" autoPlay muted playsInline draggable={false} />;
}

function Plate({ title, text }: { title: string; text?: string | null }) {
  return (
    <div className="ss-plate" role="status">
      <strong>{title}</strong>
      {text ? <span>{text}</span> : null}
    </div>
  );
}

export interface StreamHostProps {
  sharer: Participant;
  visible: boolean;
  ownSource: ScreenSourceDescription | null;
  ownSurface: string | null;
}

export function StreamHost({ sharer, visible, ownSource, ownSurface }: StreamHostProps) {
  if (sharer.показСтоит === 'paused') return <Plate title="Ведущий приостановил показ" />;
  if (sharer.isLocal && ownSurface === 'browser') return <Plate title="Вы делитесь этим окном" text="Превью скрыто, чтобы не было зеркала — участники всё видят" />;
  if (sharer.isLocal && ownSource !== null && !sharer.screen) {
    return <Plate title="Ваш стрим идёт" text="Картинка уходит участникам прямо с видеокарты — предпросмотр не тратит ресурсы" />;
  }
  if (!sharer.screen) {
    return sharer.показНеПолучен ? <Plate title="Демонстрация недоступна" text={sharer.показНеПолучен} /> : <Plate title="Подключаем демонстрацию…" />;
  }
  return <Picture identity={sharer.identity} stream={sharer.screen} visible={visible} />;
}
