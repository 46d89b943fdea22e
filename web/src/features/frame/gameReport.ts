// The games the desktop shell sees running, told to the service as `presence:game`: on every
// detection (an empty list when nothing runs) and again whenever the gateway comes back. The
// watcher learns what to look for once its detections are listened to; switching detection off
// takes back what was told.
import { isDesktopShell, listen } from '../../services/bridge/nativeBridge';
import { takeDetection } from '../../services/desktop/gameDetection';
import { sendGameConfig, useGameActivity } from '../../services/desktop/gameActivity';
import type { WatchedGame } from '../../shared/knownGames';
import * as store from '../../store';

export type DetectionSource = (onDetected: (payload: unknown) => void) => () => void;

/** The shell's "game-detected" event; outside the shell nothing is ever detected. */
export const shellDetections: DetectionSource = (onDetected) => {
  if (!isDesktopShell()) return () => undefined;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  listen('game-detected', onDetected).then(
    (stop) => {
      if (stopped) return stop();
      unlisten = stop;
      sendGameConfig(true);
    },
    () => undefined,
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
};

export function reportGame(games: WatchedGame[]): void {
  store.sendFrame({ t: 'presence:game', d: { games } });
}

export function installGameReport(source: DetectionSource = shellDetections): () => void {
  let current: WatchedGame[] | null = null;
  let wasUp = store.useApp.getState().wsUp;
  const stopSource = source((payload) => {
    current = takeDetection(payload);
    reportGame(current);
  });
  const stopGateway = store.useApp.subscribe((state) => {
    if (state.wsUp && !wasUp && current) reportGame(current);
    wasUp = state.wsUp;
  });
  const stopConsent = useGameActivity.subscribe((settings) => {
    if (settings.enabled || !current?.length) return;
    current = takeDetection([]);
    reportGame(current);
  });
  return () => {
    stopSource();
    stopGateway();
    stopConsent();
  };
}
