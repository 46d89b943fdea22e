// The operating system's media controls for the current item, while no call runs: title and
// source, play, pause, stop and seeking; cleared during calls and back 300 ms after one ends.
import { useEffect } from 'react';
import { setMediaAction, useControlsFreeOfCall } from '../../../kit/systemMediaControls';
import * as media from '../../../store/media';
import { displayTitle } from './MediaPlayer';

const SEEK_STEP_S = 10;

type Action = 'play' | 'pause' | 'stop' | 'seekbackward' | 'seekforward' | 'seekto';

function elementOfItem(): HTMLMediaElement | null {
  return media.host?.querySelector('audio, video') ?? null;
}

export function useSystemMediaSession(inCall: boolean): void {
  const item = media.useMediaPlayer((state) => state.item);
  const status = media.useMediaPlayer((state) => state.status);
  const allowed = useControlsFreeOfCall(inCall);

  useEffect(() => {
    const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
    if (!session || typeof MediaMetadata === 'undefined') return;
    if (!item || !allowed) {
      session.metadata = null;
      return;
    }
    session.metadata = new MediaMetadata({ title: displayTitle(item.attachment, item.kind), artist: item.label || 'QUORIN', album: 'QUORIN' });
    const handlers: [Action, MediaSessionActionHandler][] = [
      ['play', () => void elementOfItem()?.play().catch(() => undefined)],
      ['pause', () => media.pause()],
      ['stop', () => media.stop()],
      ['seekbackward', (details) => media.seek((elementOfItem()?.currentTime ?? 0) - (details.seekOffset ?? SEEK_STEP_S))],
      ['seekforward', (details) => media.seek((elementOfItem()?.currentTime ?? 0) + (details.seekOffset ?? SEEK_STEP_S))],
      ['seekto', (details) => details.seekTime !== undefined && media.seek(details.seekTime)],
    ];
    for (const [action, handler] of handlers) setMediaAction(session, action, handler);
    return () => {
      for (const [action] of handlers) setMediaAction(session, action, null);
    };
  }, [item, allowed]);

  useEffect(() => {
    const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
    if (!session || !item || !allowed) return;
    session.playbackState = status === 'идёт' ? 'playing' : 'paused';
    const element = elementOfItem();
    if (element && Number.isFinite(element.duration) && typeof session.setPositionState === 'function') {
      try {
        session.setPositionState({ duration: element.duration, playbackRate: element.playbackRate, position: Math.min(element.currentTime, element.duration) });
      } catch {
        // A position the engine refuses is left out.
      }
    }
  }, [item, allowed, status]);
}
