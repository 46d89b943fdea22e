// One statistics pass as the diagnostics bank takes it: the worst of the received microphones
// (largest buffer with its need, person and arrival jitter, largest concealment, loss and tempo
// shares), what the room server says of our sending, the path and the quality icon.
import type { Receive } from '../callStats';
import { transportRank } from '../quality';
import type { SendReport } from '../sendReport';
import type { ReceivePoll } from './callDiag';

export interface PollFacts {
  receives: readonly Receive[];
  /** The buffer and concealment shown, which the native engine's own figures may have replaced. */
  bufferMs: number | null;
  needMs: number | null;
  concealment: number | null;
  transport: string | null;
  send: SendReport | null;
  icon: { качествоLiveKit: string; качествоЗначка: string; причинаЗначка: string };
  hidden: boolean;
  /** The identity receiving on a track, null when no one is known. */
  identityOf(trackId: string): string | null;
}

const largest = (values: readonly (number | null | undefined)[]): number | null =>
  values.reduce<number | null>((best, value) => (typeof value === 'number' && Number.isFinite(value) && (best === null || value > best) ? value : best), null);

export function receivePollOf(facts: PollFacts): ReceivePoll {
  const { receives } = facts;
  let worst: Receive | null = null;
  for (const receive of receives) if (receive.bufferMs !== null && (worst === null || receive.bufferMs >= (worst.bufferMs ?? 0))) worst = receive;
  return {
    ...facts.icon,
    буферМс: facts.bufferMs,
    нужноМс: facts.needMs,
    замазка: facts.concealment,
    потери: largest(receives.map((receive) => receive.loss)),
    растянуто: largest(receives.map((receive) => receive.tempo?.inserted)),
    сжато: largest(receives.map((receive) => receive.tempo?.removed)),
    дрожьПриходаМс: worst?.jitterMs ?? null,
    кто: worst ? facts.identityOf(worst.trackId) : null,
    потоков: receives.length,
    дрожьОтправкиМс: facts.send?.jitterMs ?? null,
    потериОтправки: facts.send?.loss ?? null,
    пингОтправкиМс: facts.send?.rttMs ?? null,
    скрыто: facts.hidden,
    наTCP: facts.transport === null ? null : transportRank(facts.transport) <= 1,
  };
}
