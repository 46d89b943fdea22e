// The main window's side of the in-game overlay: sends the host a snapshot of the call, the cards
// and the overlay's look whenever it changes, and every 5 s while there is something to show. The
// host's false ends this bridge; a refusal of the caller marks the overlay unavailable.
import { invoke, refusalText } from '../../services/bridge/nativeBridge';
import { gameWatchList, useGameActivity } from '../../services/desktop/gameActivity';
import { markOverlayBridgeFailed } from '../../services/desktop/overlayBridge';
import { reconcile, resetCount, syncCall, useOverlayCardFeed, type IncomingRing } from '../../services/desktop/overlayCardFeed';
import { useOverlaySettings } from '../../services/desktop/overlaySettings';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store';
import { useVoice, type VoiceState } from '../../store/voice';
import { buildOverlayPush, type CallView, type OverlayPush, type OverlayTheme } from './overlaySnapshot';

export const HEARTBEAT_MS = 5000;
const UNAVAILABLE = ['overlay-unavailable', 'Command overlay_push not allowed by ACL'];
const THEMES: readonly OverlayTheme[] = ['amber', 'ash', 'onyx', 'light', 'system'];

function pageTheme(): OverlayTheme {
  const theme = document.documentElement.dataset.тема as OverlayTheme | undefined;
  return theme && THEMES.includes(theme) ? theme : 'amber';
}

function callOf(voice: VoiceState, me: string | null): CallView | null {
  if (!voice.connected || !voice.channelId) return null;
  return {
    channelId: voice.channelId,
    channel: voice.channelName ?? '',
    reconnecting: voice.reconnecting,
    selfMuted: voice.selfMuted,
    selfDeafened: voice.selfDeafened,
    members: voice.participants.map((person) => ({
      userId: person.isLocal && me ? me : person.identity,
      name: person.name || person.identity,
      speaking: person.speaking,
      muted: person.muted,
      deafened: person.isLocal && voice.selfDeafened,
      self: person.isLocal,
    })),
  };
}

function ringOf(incoming: Record<string, unknown> | null): IncomingRing | null {
  if (!incoming || typeof incoming.channelId !== 'string') return null;
  const from = (incoming.from ?? {}) as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const author = text(from.displayName) || text(from.globalName) || text(from.username) || text(from.name);
  return { channelId: incoming.channelId, author, authorId: text(from.id), avatar: null, at: typeof incoming.ringAt === 'number' ? incoming.ringAt : Date.now() };
}

// The snapshot without what changes on its own with time, to tell a real change from a repeat.
const signatureOf = (push: OverlayPush): string => JSON.stringify({ ...push, seq: 0, deck: push.deck.map((card) => ({ ...card, remainingMs: 0 })) });
const hasContent = (push: OverlayPush): boolean => push.enabled && (push.voice !== null || push.deck.length > 0 || push.count > 0);

export function запуститьМостОверлея(): () => void {
  const session: [number, number] = [performance.timeOrigin, crypto.getRandomValues(new Uint32Array(1))[0]];
  let seq = 0;
  let stopped = false;
  let inFlight = false;
  let again = false;
  let lastSignature = '';
  let lastHadContent = false;

  const snapshot = (): OverlayPush => {
    const me = useSession.getState().user?.steamId64 ?? null;
    const feed = useOverlayCardFeed.getState();
    return buildOverlayPush({
      session,
      seq: seq + 1,
      owner: me,
      settings: useOverlaySettings.getState(),
      theme: pageTheme(),
      watch: gameWatchList(useGameActivity.getState()).map((game) => game.exe),
      call: callOf(useVoice.getState(), me),
      cards: feed.cards,
      count: feed.count,
      now: Date.now(),
    });
  };

  const send = (force: boolean) => {
    if (stopped) return;
    if (inFlight) {
      again = true;
      return;
    }
    const push = snapshot();
    const signature = signatureOf(push);
    if (!force && signature === lastSignature) return;
    seq = push.seq;
    lastSignature = signature;
    lastHadContent = hasContent(push);
    inFlight = true;
    invoke('overlay_push', { payload: push })
      .then(
        (taken) => {
          if (taken === false) stop();
        },
        (error: unknown) => {
          if (!UNAVAILABLE.includes(refusalText(error))) return;
          markOverlayBridgeFailed();
          stop();
        },
      )
      .finally(() => {
        inFlight = false;
        if (again) {
          again = false;
          send(false);
        }
      });
  };

  const changed = () => send(false);
  const follows = [
    useVoice.subscribe(changed),
    useOverlaySettings.subscribe(changed),
    useOverlayCardFeed.subscribe(changed),
    useGameActivity.subscribe(changed),
    useSession.subscribe(changed),
    useApp.subscribe((state, previous) => {
      if (state.incomingCall !== previous.incomingCall) syncCall(ringOf(state.incomingCall));
      // A message read meanwhile, or of a person since blocked or ignored, leaves the overlay.
      if (state.unread !== previous.unread || state.blocked !== previous.blocked || state.ignored !== previous.ignored) {
        const muted = new Set([...state.blocked, ...state.ignored].map((person) => String(person.steamId64)));
        reconcile({ shown: (card) => (state.unread[card.channel] ?? 0) > 0 && !muted.has(card.authorId) });
      }
    }),
  ];
  const themes = new MutationObserver(changed);
  themes.observe(document.documentElement, { attributes: true, attributeFilter: ['data-тема'] });
  const focused = () => resetCount();
  window.addEventListener('focus', focused);
  const heartbeat = setInterval(() => lastHadContent && send(true), HEARTBEAT_MS);

  function stop(): void {
    if (stopped) return;
    stopped = true;
    for (const unfollow of follows) unfollow();
    themes.disconnect();
    window.removeEventListener('focus', focused);
    clearInterval(heartbeat);
  }

  syncCall(ringOf(useApp.getState().incomingCall));
  send(true);
  return stop;
}
