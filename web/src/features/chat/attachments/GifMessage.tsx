// A GIF from the GIF service sent as a message: its MP4 plays muted and looped while it is near the
// screen and the user is here (with reduced motion only while pointed at or focused); the WebP, then
// the JPEG, stand in when the video fails.
import { useEffect, useRef, useState } from 'react';
import { reducedMotion } from '../../../kit/motion';
import { MessageGifStar } from '../gifs/GifTile';
import type { GifRecord } from '../gifs/gifRecords';
import './attachments.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface MessageGif {
  mp4: string;
  webp: string;
  jpg: string;
  width: number;
  height: number;
  title?: string;
}

/** The GIF's size scaled down to fit 400 × 300. */
export function gifSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, 400 / width, 300 / height);
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}

const present = () => document.visibilityState === 'visible' && document.hasFocus();

/** `starrable`: a GIF of the service in a live row, which can be kept among the favourites. */
export function GifMessage({ gif, starrable = false }: { gif: MessageGif & { provider?: string; slug?: string }; starrable?: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const [near, setNear] = useState(false);
  const [here, setHere] = useState(present);
  const [pointed, setPointed] = useState(false);
  const [failed, setFailed] = useState<'mp4' | 'webp' | 'all' | null>(null);
  const size = gifSize(gif.width, gif.height);
  const label = gif.title ? `GIF «${gif.title}»` : 'GIF';
  const playing = near && here && (!reducedMotion() || pointed);

  useEffect(() => {
    const element = box.current;
    if (!element || typeof IntersectionObserver === 'undefined') return setNear(true);
    const observer = new IntersectionObserver(([entry]) => setNear(entry.isIntersecting), { rootMargin: '50% 0px' });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const update = () => setHere(present());
    for (const name of ['focus', 'blur']) window.addEventListener(name, update);
    document.addEventListener('visibilitychange', update);
    return () => {
      for (const name of ['focus', 'blur']) window.removeEventListener(name, update);
      document.removeEventListener('visibilitychange', update);
    };
  }, []);

  useEffect(() => {
    const element = video.current;
    if (!element) return;
    if (playing) void element.play().catch(() => undefined);
    else element.pause();
  }, [playing, failed]);

  let picture;
  if (failed === null) {
    picture = <video ref={video} src={resolveApiUrlMaybe(gif.mp4)} muted loop playsInline preload="none" poster={gif.jpg} aria-hidden="true" onError={() => setFailed('mp4')} />;
  } else if (failed === 'mp4' || failed === 'webp') {
    const still = failed === 'webp' || !playing || reducedMotion();
    picture = <img src={resolveApiUrlMaybe(still ? gif.jpg : gif.webp)} alt="" onError={() => setFailed(still ? 'all' : 'webp')} />;
  } else {
    picture = <span className="att-gif-failed">{`${gif.title ?? 'GIF'} — не загрузился`}</span>;
  }
  return (
    <div
      ref={box}
      className="att-gif"
      role="img"
      aria-label={label}
      tabIndex={0}
      style={size}
      onPointerEnter={() => setPointed(true)}
      onPointerLeave={() => setPointed(false)}
      onFocus={() => setPointed(true)}
      onBlur={() => setPointed(false)}
    >
      {picture}
      {starrable && gif.provider === 'klipy' && gif.slug ? <MessageGifStar gif={gif as GifRecord} /> : null}
    </div>
  );
}
