// Away from the keyboard: in the shell the system's idle time joined with the page's own activity
// (the voice store counts speech as activity); in a browser, or when the shell cannot tell, the
// page's activity alone.
import { emit, listen, shellEvents } from '../bridge/nativeBridge';

export const IDLE_AFTER_MS = 300_000;
const ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'wheel', 'touchstart', 'focus'] as const;
const MARK_AT_MOST_EVERY_MS = 1000;
const RECHECK_AT_LEAST_MS = 1000;
const RECHECK_MARGIN_MS = 50;

let lastActivity = Date.now();
// Activity that lasts without events, such as speech in a call: the user is active all along.
let ongoing = false;
const activityListeners = new Set<() => void>();

const lastActive = (): number => (ongoing ? Date.now() : lastActivity);

function markLocalActivity(): void {
  lastActivity = Date.now();
  for (const listener of [...activityListeners]) listener();
}

/** The user does something the system does not see (speaks in a call) from now until `on` is false. */
export function holdLocalActivity(on: boolean): void {
  if (on === ongoing) return;
  ongoing = on;
  markLocalActivity();
}

/** Reports false at start, then every change of idleness; returns the stop. */
export function watchIdle(onIdle: (idle: boolean) => void): () => void {
  let reported: boolean | null = null;
  let stopped = false;
  const report = (idle: boolean) => {
    if (stopped || idle === reported) return;
    reported = idle;
    onIdle(idle);
  };
  let timer: ReturnType<typeof setTimeout> | null = null;
  const clearTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  let onActivity: () => void = () => undefined;

  const pageWatch = () => {
    const arm = () => {
      clearTimer();
      timer = setTimeout(() => (ongoing ? arm() : report(true)), IDLE_AFTER_MS);
    };
    onActivity = () => {
      report(false);
      arm();
    };
    report(false);
    arm();
  };

  // Page events are marked at most once a second; an event still ends a reported idleness at once.
  let markedAt = -Infinity;
  const onEvent = () => {
    if (reported === true) report(false);
    if (Date.now() - markedAt < MARK_AT_MOST_EVERY_MS) return;
    markedAt = Date.now();
    markLocalActivity();
  };
  const activity = () => onActivity();
  activityListeners.add(activity);
  for (const name of ACTIVITY_EVENTS) window.addEventListener(name, onEvent, { passive: true, capture: true });
  const unlistens: (() => void)[] = [];

  const events = shellEvents();
  if (!events) pageWatch();
  else {
    let systemIdle = false;
    let shellWatch = true;
    const check = () => {
      clearTimer();
      if (!shellWatch) return;
      if (!systemIdle) return report(false);
      const quietUntil = lastActive() + IDLE_AFTER_MS;
      if (Date.now() >= quietUntil) return report(true);
      report(false);
      timer = setTimeout(check, Math.max(RECHECK_AT_LEAST_MS, quietUntil - Date.now() + RECHECK_MARGIN_MS));
    };
    const toPage = () => {
      if (!shellWatch || stopped) return;
      shellWatch = false;
      unlistens.splice(0).forEach((off) => off());
      pageWatch();
    };
    onActivity = check;
    report(false);
    Promise.all([
      listen('system-idle', (payload) => {
        systemIdle = payload === true;
        check();
      }),
      listen('idle-system', (payload) => {
        if (payload === false) toPage();
      }),
    ])
      .then((offs) => {
        if (stopped || !shellWatch) return offs.forEach((off) => off());
        unlistens.push(...offs);
        return emit('idle-set-threshold', IDLE_AFTER_MS / 1000).catch(() => undefined);
      })
      .catch(toPage);
  }

  return () => {
    stopped = true;
    clearTimer();
    activityListeners.delete(activity);
    for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, onEvent, true);
    unlistens.splice(0).forEach((off) => off());
  };
}
