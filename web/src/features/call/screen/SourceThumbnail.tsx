// A source's thumbnail: its BGRA pixels drawn on a canvas of their own size through a VideoFrame.
import { useEffect, useRef } from 'react';
import type { SourceShot } from './sourceClient';

function draw(canvas: HTMLCanvasElement, shot: SourceShot): void {
  const context = canvas.getContext('2d');
  if (!context || typeof VideoFrame === 'undefined') return;
  canvas.width = shot.ширина;
  canvas.height = shot.высота;
  let frame: VideoFrame | null = null;
  try {
    frame = new VideoFrame(shot.байты, { format: 'BGRA', codedWidth: shot.ширина, codedHeight: shot.высота, timestamp: 0 });
    context.drawImage(frame, 0, 0);
  } catch {
    // A thumbnail the browser cannot take leaves the placeholder's look.
  } finally {
    frame?.close();
  }
}

export function SourceThumbnail({ shot }: { shot: SourceShot | null }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (shot && canvas.current) draw(canvas.current, shot);
  }, [shot]);
  if (!shot) return <span className="ssp-thumb ssp-thumb-empty" aria-hidden="true" />;
  return <canvas ref={canvas} className="ssp-thumb" aria-hidden="true" />;
}
