// The call's quality icon and its reason, from the SDK's own judgement and the figures of our
// statistics: round trip, send loss and send jitter.
import { rttCeiling, worseLevel, type QualityLevel } from '../../store/voice';

export interface SendFigures {
  rttMs: number | null;
  jitterMs: number | null;
  /** Fraction lost, 0..1. */
  loss: number | null;
}

export interface QualityVerdict {
  level: QualityLevel;
  reason: string;
}

export function scoreQuality(sdk: QualityLevel, ownVideo: boolean, figures: SendFigures): QualityVerdict {
  if (sdk === 'lost') return { level: 'lost', reason: 'сервер: связь потеряна' };
  if (sdk === 'unknown') return { level: 'unknown', reason: 'нет данных' };
  if (ownVideo) return { level: sdk, reason: 'сервер' };
  const { rttMs, jitterMs, loss } = figures;
  if (rttMs === null && jitterMs === null && loss === null) return { level: 'excellent', reason: 'нет данных' };
  const delay = (rttMs ?? 0) / 2 + 2 * (jitterMs ?? 0);
  const delayPenalty = delay <= 160 ? delay / 40 : (delay - 120) / 10;
  const lossPenalty = (loss ?? 0) * 100 * (8 / 3);
  const score = 100 - delayPenalty - lossPenalty;
  const scored: QualityLevel = score > 80 ? 'excellent' : score > 40 ? 'good' : 'poor';
  const level = worseLevel(scored, rttCeiling(rttMs));
  const ping = `пинг ${Math.round(rttMs ?? 0)} мс`;
  if (level !== scored) return { level, reason: ping };
  if (loss !== null && lossPenalty >= delayPenalty) return { level, reason: `потери отправки ${Math.min(100, Math.round(loss * 100))} %` };
  if (jitterMs !== null && (rttMs === null || 2 * jitterMs > rttMs / 2)) return { level, reason: `дрожь ${Math.round(jitterMs)} мс` };
  return { level, reason: ping };
}

/** "relay/{protocol}" for a relay candidate, else "direct/{protocol}", lower case. */
export function transportLabel(candidate: { candidateType?: string; protocol?: string; relayProtocol?: string }): string {
  const relay = candidate.candidateType === 'relay';
  const protocol = (relay ? (candidate.relayProtocol ?? candidate.protocol) : candidate.protocol) ?? '';
  return `${relay ? 'relay' : 'direct'}/${protocol.toLowerCase()}`;
}

/** Lower is worse: TCP through a relay, TCP direct, UDP through a relay, UDP direct; no protocol 9. */
export function transportRank(label: string): number {
  const [path, protocol] = label.split('/');
  if (!protocol) return 9;
  if (path === 'relay') return protocol === 'udp' ? 2 : 0;
  return protocol === 'udp' ? 3 : 1;
}
