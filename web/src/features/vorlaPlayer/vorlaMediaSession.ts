// The system's media controls for the current track while no call holds them: title, artist, the
// attribution as album and the cover; play, pause, stop, previous, next and seeking. A call takes
// them at once and they come back 300 ms after it ends; an idle player lets them go.
import { useEffect } from 'react';
import { setMediaAction, useControlsFreeOfCall } from '../../kit/systemMediaControls';
import { VORLA_ATTRIBUTION } from '../../shared/musicCards';
import { useVoice } from '../../store/voice';
import { currentVorlaTrack, nextVorla, pauseVorla, prevVorla, seekVorla, stopVorla, toggleVorla, useVorlaPlayer, vorlaPosition } from './player';

const SEEK_STEP_S = 10;

type Action = 'play' | 'pause' | 'stop' | 'previoustrack' | 'nexttrack' | 'seekbackward' | 'seekforward' | 'seekto';

export function useVorlaMediaSession(): void {
  const track = useVorlaPlayer((state) => currentVorlaTrack(state));
  const status = useVorlaPlayer((state) => state.status);
  const duration = useVorlaPlayer((state) => state.duration);
  const inCall = useVoice((state) => state.connected || state.connecting);
  const allowed = useControlsFreeOfCall(inCall);

  useEffect(() => {
    const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
    if (!session || typeof MediaMetadata === 'undefined' || !track || !allowed) return;
    session.metadata = new MediaMetadata({
      title: track.title,
      artist: track.artist || 'Vorla',
      album: VORLA_ATTRIBUTION,
      artwork: track.cover ? [{ src: track.cover, sizes: '320x320' }] : [],
    });
    const handlers: [Action, MediaSessionActionHandler][] = [
      ['play', () => toggleVorla()],
      ['pause', () => pauseVorla()],
      ['stop', () => stopVorla()],
      ['previoustrack', () => prevVorla()],
      ['nexttrack', () => nextVorla()],
      ['seekbackward', (details) => seekVorla(vorlaPosition() - (details.seekOffset ?? SEEK_STEP_S))],
      ['seekforward', (details) => seekVorla(vorlaPosition() + (details.seekOffset ?? SEEK_STEP_S))],
      ['seekto', (details) => details.seekTime !== undefined && seekVorla(details.seekTime)],
    ];
    for (const [action, handler] of handlers) setMediaAction(session, action, handler);
    return () => {
      session.metadata = null;
      for (const [action] of handlers) setMediaAction(session, action, null);
    };
  }, [track, allowed]);

  useEffect(() => {
    const session = typeof navigator === 'undefined' ? undefined : navigator.mediaSession;
    if (!session || !track || !allowed) return;
    session.playbackState = status === 'playing' ? 'playing' : 'paused';
    if (duration > 0 && typeof session.setPositionState === 'function') {
      try {
        session.setPositionState({ duration, playbackRate: 1, position: Math.min(vorlaPosition(), duration) });
      } catch {
        // A position the engine refuses is left out.
      }
    }
  }, [track, allowed, status, duration]);
}
