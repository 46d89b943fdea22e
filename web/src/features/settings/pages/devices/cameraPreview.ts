// The camera check on the voice page: the chosen camera opened on the user's request, with its
// resolution and frame rate, released when stopped.
import { useEffect, useRef, useState } from 'react';

export type PreviewState = { вид: 'idle' } | { вид: 'waiting' } | { вид: 'ready'; stream: MediaStream; width: number; height: number; fps: number } | { вид: 'failed'; error: string };

export function useCameraPreview(deviceId: string) {
  const [state, setState] = useState<PreviewState>({ вид: 'idle' });
  const run = useRef(0);
  const stream = useRef<MediaStream | null>(null);
  const release = () => {
    run.current += 1;
    for (const track of stream.current?.getTracks() ?? []) track.stop();
    stream.current = null;
  };
  useEffect(() => release, []);
  const start = () => {
    release();
    const mine = run.current;
    setState({ вид: 'waiting' });
    navigator.mediaDevices
      .getUserMedia({ video: deviceId ? { deviceId: { exact: deviceId } } : true })
      .then((opened) => {
        if (mine !== run.current) return opened.getTracks().forEach((track) => track.stop());
        stream.current = opened;
        const settings = opened.getVideoTracks()[0]?.getSettings?.() ?? {};
        setState({ вид: 'ready', stream: opened, width: Math.round(settings.width ?? 0), height: Math.round(settings.height ?? 0), fps: Math.max(1, Math.round(settings.frameRate ?? 1)) });
      })
      .catch((error: unknown) => mine === run.current && setState({ вид: 'failed', error: error instanceof Error ? error.name : '' }));
  };
  const stop = () => {
    release();
    setState({ вид: 'idle' });
  };
  return { state, start, stop };
}
