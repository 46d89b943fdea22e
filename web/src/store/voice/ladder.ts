// The drop ladder: a call whose media link dropped is rejoined after 0, 2, 5, 12 and 25 s, each up
// to 30 % longer. A refusal the service may lift retries every 25 s while the browser is online;
// otherwise the fifth failed attempt is the last, and the user is told the call was lost.
import { rememberCallEnd, serviceToast } from '../view';
import { me } from '../core/currentUser';
import { captureLatchArmed, retirementInFlight } from './captureLatch';
import type { CallRecord } from './callRecord';
import type { JoinOutcome, LeaveOptions, Rejoin } from './callRequests';
import type { DropFacts } from './roomSeam';
import type { CallPlace } from './state';
import type { ScreenQuality } from './storedSettings';
import { setVoice, voice } from './voiceCell';

const DELAYS_MS = [0, 2000, 5000, 12_000, 25_000];
const JITTER = 0.3;
const ATTEMPTS_MAX = 5;
const RETRYABLE_HELD_AT = 4;
const FRESH_AFTER_MS = 60_000;
const LOST_OFFLINE = 'Связь с голосом потеряна — вернём при появлении сети';
const LOST = 'Связь с голосом потеряна — зайдите заново';

/** What the ladder does through the join module, which it cannot import (that imports the ladder). */
export interface LadderActions {
  join(call: CallPlace, rejoin: Rejoin): Promise<JoinOutcome>;
  leave(options: LeaveOptions): Promise<void>;
  restoreWhenOnline(record: CallRecord): void;
}

interface Climb {
  call: CallPlace;
  regional: boolean;
  sharing: ScreenQuality | null;
  timer: ReturnType<typeof setTimeout> | null;
}

let climb: Climb | null = null;
let actions: LadderActions | null = null;
let attempts = 0;
let lastRejoinAt = -Infinity;
let facts: DropFacts | null = null;

export const ladderRunning = (): boolean => climb !== null;

/** The next grant's `rejoin` while climbing: the attempt and the facts of the drop. */
export const ladderRejoinBody = (): Record<string, unknown> | null => (climb && facts ? { попытка: attempts, ...facts } : null);

export function endLadder(): void {
  if (!climb) return;
  if (climb.timer !== null) clearTimeout(climb.timer);
  climb = null;
  facts = null;
  setVoice({ лестница: false, звонокЛестницы: null });
}

function schedule(current: Climb): void {
  const base = DELAYS_MS[Math.min(attempts, DELAYS_MS.length - 1)];
  current.timer = setTimeout(() => void step(current), base * (1 + Math.random() * JITTER));
}

const online = () => typeof navigator === 'undefined' || navigator.onLine !== false;

function giveUp(current: Climb, act: LadderActions): void {
  const offline = !online();
  const now = voice();
  const owner = me()?.steamId64;
  const record: CallRecord = {
    ...current.call,
    muted: now.selfMuted,
    deafened: now.selfDeafened,
    sharing: current.sharing,
    ...(owner ? { owner } : {}),
  };
  endLadder();
  rememberCallEnd(offline ? 'нет-сети' : 'связь');
  void act.leave({ by: 'lost' }).then(() => {
    if (offline) act.restoreWhenOnline(record);
  });
  serviceToast('voice-lost', 'Голосовой канал', offline ? LOST_OFFLINE : LOST);
}

async function step(current: Climb): Promise<void> {
  current.timer = null;
  if (climb !== current || !actions) return;
  attempts += 1;
  if (attempts > ATTEMPTS_MAX) {
    giveUp(current, actions);
    return;
  }
  const now = voice();
  const outcome = await actions.join(current.call, {
    muted: now.selfMuted,
    deafened: now.selfDeafened,
    sharing: current.sharing,
    freshRegionalGrant: current.regional,
    by: 'ladder',
  });
  if (climb !== current) return;
  if (outcome.kind !== 'failed') {
    if (voice().connected) lastRejoinAt = Date.now();
    endLadder();
    return;
  }
  setVoice({ connecting: true, reconnecting: true });
  if (outcome.retryable && online()) attempts = Math.min(attempts, RETRYABLE_HELD_AT);
  schedule(current);
}

export function provideLadderActions(next: LadderActions): void {
  actions = next;
}

/** The room lost the call in a way that allows a rejoin: climb back unless something forbids it. */
export function startLadder(dropped: DropFacts): void {
  const now = voice();
  if (!actions || climb || !now.channelId || !now.kind || captureLatchArmed() || retirementInFlight()) return;
  if (Date.now() - lastRejoinAt > FRESH_AFTER_MS) attempts = 0;
  facts = dropped;
  const call: CallPlace = { channelId: now.channelId, channelName: now.channelName ?? '', kind: now.kind, guildId: now.guildId };
  climb = {
    call,
    regional: now.regionConnection !== null,
    sharing: now.screenSharing ? now.screenQuality : null,
    timer: null,
  };
  setVoice({ лестница: true, звонокЛестницы: call, connecting: true, connected: false, reconnecting: true });
  schedule(climb);
}

/** Sign-out: a new account starts with a fresh counter. */
export function resetLadder(): void {
  endLadder();
  attempts = 0;
  lastRejoinAt = -Infinity;
}
