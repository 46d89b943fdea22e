// Heals that the statistics poll decides for each received microphone: a stream whose packets stop
// (stall), one that keeps jittering, and one whose jitter buffer has swollen far past its recent
// floor. A heal re-subscribes the person's microphone; each kind backs off on its own, and every
// heal of a person waits 15 s after the last one.

const STALL_POLLS = 3;
const STALL_FIRST_WAIT_MS = 15_000;
const STALL_LONGEST_WAIT_MS = 120_000;

const JITTER_HEAL = 0.08;
const JITTER_POLLS = 4;
const CALM_POLLS = 4;
const HEAL_GIVE_UP = 2;
const HEAL_SPACING_MS = 15_000;

const SWOLLEN_RING = 30;
const SWOLLEN_AT_MS = 300;
const SWOLLEN_MIN_VALUES = 5;
const SWOLLEN_ABOVE_FLOOR_MS = 250;
const SWOLLEN_RESET_SPACING_MS = 30_000;
const SWOLLEN_JUDGE_FROM_MS = 3000;
const SWOLLEN_QUIET_MS = 300_000;
const SWOLLEN_HEALS_PER_POLL = 4;

/** What one poll knows of one received microphone. */
export interface MicReceive {
  identity: string;
  /** The publication's track sid. */
  sid: string;
  /** The receiver, for bookkeeping that restarts with a new one. */
  receiver: string;
  /** Packets received, summed over the track's inbound streams. */
  packets: number;
  /** Which inbound streams carried it: a new set restarts the stall count. */
  source: string;
  /** The publication is unmuted and enabled. */
  live: boolean;
  jitterS: number | null;
  bufferMs: number | null;
}

interface ReceiverState {
  packets: number;
  source: string;
  stalls: number;
  jitterHigh: number;
  calm: number;
}

interface PersonState {
  stallSid: string;
  stallHeals: number;
  lastHealAt: number;
  jitterFutile: number;
  delays: number[];
  lastResetAt: number;
  judging: boolean;
  resetFutile: number;
  lastSwollenAt: number;
}

export const stallWaitMs = (heals: number): number => Math.min(STALL_LONGEST_WAIT_MS, STALL_FIRST_WAIT_MS * 2 ** Math.max(0, heals - 1));

export class ReceiveHeals {
  private readonly receivers = new Map<string, ReceiverState>();
  private readonly people = new Map<string, PersonState>();

  /** `onBufferReset`: told of every swollen buffer rebuilt, for the call's report. */
  constructor(private readonly onBufferReset: () => void = () => undefined) {}

  /** One poll: answers the identities to heal now. */
  observe(receives: readonly MicReceive[], now: number): Set<string> {
    const heal = new Set<string>();
    let bufferHeals = 0;
    for (const receive of receives) {
      const person = this.person(receive.identity);
      const receiver = this.receiver(receive);
      // Every watch keeps its count on every poll; only one of them heals the person at a time.
      const stalled = this.stalled(receive, receiver, person, now);
      const jittery = this.jittery(receive, receiver, person, now, !stalled);
      const swollen = this.swollen(receive, person, now, !stalled && !jittery && bufferHeals < SWOLLEN_HEALS_PER_POLL);
      if (swollen) bufferHeals += 1;
      if (stalled || jittery || swollen) {
        heal.add(receive.identity);
        person.lastHealAt = now;
      }
    }
    for (const key of this.receivers.keys()) if (!receives.some((receive) => receive.receiver === key)) this.receivers.delete(key);
    return heal;
  }

  /** A heal made elsewhere (a reset of the jitter buffers) spaces the next one too. */
  markHealed(identity: string, now: number): void {
    this.person(identity).lastHealAt = now;
  }

  forget(identity: string): void {
    this.people.delete(identity);
  }

  private stalled(receive: MicReceive, state: ReceiverState, person: PersonState, now: number): boolean {
    if (person.stallSid !== receive.sid) {
      person.stallSid = receive.sid;
      person.stallHeals = 0;
    }
    const moved = receive.packets !== state.packets || receive.source !== state.source;
    if (moved && receive.packets > state.packets && state.packets >= 0 && person.stallHeals > 0) {
      console.info(`[голос] микрофон ${receive.identity} идёт после ${person.stallHeals} лечений`);
      person.stallHeals = 0;
    }
    state.stalls = moved || !receive.live ? 0 : state.stalls + 1;
    state.packets = receive.packets;
    state.source = receive.source;
    if (state.stalls < STALL_POLLS || now - person.lastHealAt < stallWaitMs(person.stallHeals)) return false;
    state.stalls = 0;
    person.stallHeals += 1;
    console.warn(`[голос] микрофон ${receive.identity} стоит: пакетов 0 за три опроса — переподписка, попытка ${person.stallHeals}`);
    return true;
  }

  private jittery(receive: MicReceive, state: ReceiverState, person: PersonState, now: number, mayHeal: boolean): boolean {
    if (receive.jitterS === null) return false;
    if (receive.jitterS <= JITTER_HEAL) {
      state.jitterHigh = 0;
      if (++state.calm >= CALM_POLLS) {
        state.calm = 0;
        person.jitterFutile = Math.max(0, person.jitterFutile - 1);
      }
      return false;
    }
    state.calm = 0;
    state.jitterHigh += 1;
    if (!mayHeal || state.jitterHigh < JITTER_POLLS || person.jitterFutile >= HEAL_GIVE_UP || now - person.lastHealAt <= HEAL_SPACING_MS) return false;
    state.jitterHigh = 0;
    person.jitterFutile += 1;
    console.warn(`[голос] микрофон ${receive.identity} дрожит: ${Math.round(receive.jitterS * 1000)} мс четыре опроса подряд — переподписка`);
    return true;
  }

  private swollen(receive: MicReceive, person: PersonState, now: number, mayHeal: boolean): boolean {
    const delay = receive.bufferMs;
    if (delay === null) return false;
    person.delays = [...person.delays, delay].slice(-SWOLLEN_RING);
    const sinceReset = now - person.lastResetAt;
    if (delay >= SWOLLEN_AT_MS) {
      if (person.judging && sinceReset >= SWOLLEN_JUDGE_FROM_MS && sinceReset < SWOLLEN_RESET_SPACING_MS) {
        person.judging = false;
        person.resetFutile += 1;
      }
      person.lastSwollenAt = now;
    }
    if (person.judging && sinceReset >= SWOLLEN_RESET_SPACING_MS) {
      person.judging = false;
      person.resetFutile = 0;
    }
    if (now - person.lastSwollenAt >= SWOLLEN_QUIET_MS) person.resetFutile = 0;
    const floor = Math.min(...person.delays);
    const due =
      mayHeal &&
      delay >= SWOLLEN_AT_MS &&
      person.delays.length >= SWOLLEN_MIN_VALUES &&
      delay - floor >= SWOLLEN_ABOVE_FLOOR_MS &&
      sinceReset >= SWOLLEN_RESET_SPACING_MS &&
      person.resetFutile < HEAL_GIVE_UP &&
      now - person.lastHealAt > HEAL_SPACING_MS;
    if (!due) return false;
    person.lastResetAt = now;
    person.judging = true;
    console.warn(`[голос] буфер ${receive.identity} завален: ${Math.round(delay)} мс при недавних ${Math.round(floor)} мс — приём пересобран`);
    this.onBufferReset();
    return true;
  }

  private person(identity: string): PersonState {
    let person = this.people.get(identity);
    if (!person) {
      person = { stallSid: '', stallHeals: 0, lastHealAt: -Infinity, jitterFutile: 0, delays: [], lastResetAt: -Infinity, judging: false, resetFutile: 0, lastSwollenAt: -Infinity };
      this.people.set(identity, person);
    }
    return person;
  }

  private receiver(receive: MicReceive): ReceiverState {
    let state = this.receivers.get(receive.receiver);
    if (!state) {
      state = { packets: -1, source: '', stalls: 0, jitterHigh: 0, calm: 0 };
      this.receivers.set(receive.receiver, state);
    }
    return state;
  }
}
