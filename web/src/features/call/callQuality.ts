// The call's connection health in words: the combined level, the glyph's level and the status words.
import { judgedLevel, type QualityLevel } from '../../store/voice';
import { pathOf } from './voiceBarText';

const KNOWN: readonly QualityLevel[] = ['excellent', 'good', 'poor', 'lost', 'unknown'];
const asLevel = (quality: string): QualityLevel => (KNOWN.includes(quality as QualityLevel) ? (quality as QualityLevel) : 'unknown');

/** The server's level capped by the round trip, or the round trip's alone without a server estimate. */
export const combinedQuality = (quality: string, rtt: number | null): QualityLevel => judgedLevel(asLevel(quality), rtt);

const GLYPH: Record<QualityLevel, 0 | 1 | 2 | 3> = { excellent: 3, good: 2, unknown: 2, poor: 1, lost: 0 };
export const glyphLevel = (level: QualityLevel): 0 | 1 | 2 | 3 => GLYPH[level];

export interface StatusInput {
  connecting: boolean;
  reconnecting: boolean;
  quality: string;
  rtt: number | null;
}

const WORDS: Record<QualityLevel, string> = { lost: 'Связь потеряна', poor: 'Слабое соединение', unknown: 'Замеряем', excellent: 'Связь отличная', good: 'Связь хорошая' };
const number = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 2 });

export function callStatusWords({ connecting, reconnecting, quality, rtt }: StatusInput): string {
  if (reconnecting) return 'Переподключаемся';
  if (connecting) return 'Подключаемся';
  const words = WORDS[combinedQuality(quality, rtt)];
  return rtt === null ? words : `${words}, ${number.format(rtt)} мс`;
}

/** The path mark beside the glyph when the audio does not go straight. */
export function pathMark(transport: string | null): 'обход' | 'через сервер' | null {
  const path = pathOf(transport);
  return path === 'прямо' ? null : path;
}

export const rttText = (rtt: number): string => number.format(rtt);
