// The call's path as the quality dialog shows it: one line per finding, only the ones that apply.

const MAX_BUFFER_LINES = 8;
const SHOWN_SHARE_MIN = 0.0005;
const PEAK_SHOWN_MIN_MS = 120;
const PEAK_ABOVE_NOW_MS = 50;

export interface HeardReceive {
  name: string | null;
  bufferMs: number | null;
  needMs: number | null;
  jitterMs: number | null;
  /** Shares 0..1. */
  loss: number | null;
  concealment: number | null;
}

export interface BufferPeakFact {
  bufferMs: number;
  needMs: number | null;
  name: string | null;
}

export interface PathFacts {
  /** One line per connection: its round trip, a faster path on offer and what it gathered. */
  connectionLines: string[];
  receives: HeardReceive[];
  /** The server's fresh report of our microphone. */
  send: { jitterMs: number | null; loss: number | null; rttMs: number | null } | null;
  /** Share of polls over TCP, null before it counts. */
  tcpShare: number | null;
  /** Average concealment, null before it counts. */
  heardLoss: number | null;
  codec: string | null;
  frameMs: number | null;
  /** DTX allowed with the capture's echo cancellation off. */
  dtx: boolean;
  micRate: { кбит: number; цель: number | null } | null;
  inShell: boolean;
  packetLoss: number | null;
  tempo: { inserted: number; removed: number } | null;
  bufferMs: number | null;
  peak: BufferPeakFact | null;
}

const pct = (share: number) => `${Math.round(share * 1000) / 10} %`;
const ms = (value: number) => `${Math.round(value)} мс`;
const nameOf = (name: string | null) => name ?? 'без имени';

/** The frame length to the nearest 2.5 ms: one decimal below 5 ms, whole above. */
export function frameText(frameMs: number): string {
  const rounded = Math.round(frameMs / 2.5) * 2.5;
  return rounded < 5 ? rounded.toFixed(1) : String(Math.round(rounded));
}

function bufferLine(receive: HeardReceive): string | null {
  const parts: string[] = [];
  if (receive.bufferMs !== null) parts.push(`${ms(receive.bufferMs)}${receive.needMs === null ? '' : ` (сети нужно ${Math.round(receive.needMs)})`}`);
  if (receive.jitterMs !== null) parts.push(`дрожь прихода ${ms(receive.jitterMs)}`);
  if (receive.loss !== null) parts.push(`потери ${pct(receive.loss)}`);
  if (receive.concealment !== null && receive.concealment > 0) parts.push(`замазка ${pct(receive.concealment)}`);
  return parts.length > 0 ? `буфер, ${nameOf(receive.name)}: ${parts.join(', ')}` : null;
}

function worstHeard(receives: HeardReceive[]): string[] {
  if (receives.length < 2) return [];
  const most = (value: (receive: HeardReceive) => number | null) =>
    receives.reduce<HeardReceive | null>((best, receive) => ((value(receive) ?? 0) > (best ? (value(best) ?? 0) : 0) ? receive : best), null);
  const buffer = most((receive) => receive.bufferMs);
  const concealment = most((receive) => receive.concealment);
  return [buffer ? `буфер больше всего у: ${nameOf(buffer.name)}` : null, concealment ? `хуже всего слышно: ${nameOf(concealment.name)}` : null].filter((line) => line !== null);
}

function sendLine(send: PathFacts['send']): string | null {
  if (!send) return null;
  const parts = [
    send.jitterMs === null ? null : `дрожь ${ms(send.jitterMs)}`,
    send.loss === null ? null : `потери ${pct(send.loss)}`,
    send.rttMs === null ? null : `пинг ${ms(send.rttMs)}`,
  ].filter((part) => part !== null);
  return parts.length > 0 ? `твоя отправка до сервера: ${parts.join(', ')}` : null;
}

function soundLine(facts: PathFacts): string | null {
  const parts: string[] = [];
  if (facts.codec) parts.push(facts.codec === 'red' ? 'opus+RED' : facts.codec);
  if (facts.frameMs !== null) parts.push(`кадр ${frameText(facts.frameMs)} мс`);
  if (facts.dtx) parts.push('DTX разрешён');
  if (facts.micRate) parts.push(`${Math.round(facts.micRate.кбит)} кбит/с${facts.micRate.цель === null ? '' : ` из ${Math.round(facts.micRate.цель)}`}`);
  if (facts.inShell) parts.push('приложение');
  return parts.length > 0 ? `звук: ${parts.join(' · ')}` : null;
}

function tempoLine(tempo: PathFacts['tempo']): string | null {
  if (!tempo) return null;
  const parts = [tempo.inserted >= SHOWN_SHARE_MIN ? `растянуто ${pct(tempo.inserted)}` : null, tempo.removed >= SHOWN_SHARE_MIN ? `сжато ${pct(tempo.removed)}` : null].filter((part) => part !== null);
  return parts.length > 0 ? `подстройка темпа: ${parts.join(', ')}` : null;
}

function peakLine(peak: BufferPeakFact | null, bufferMs: number | null): string | null {
  if (!peak || peak.bufferMs < PEAK_SHOWN_MIN_MS || peak.bufferMs - (bufferMs ?? 0) < PEAK_ABOVE_NOW_MS) return null;
  const need = peak.needMs === null ? '' : ` (сети нужно было ${ms(peak.needMs)})`;
  return `пик буфера за минуту: ${ms(peak.bufferMs)}${need} — ${nameOf(peak.name)}`;
}

/** The lines joined with line breaks; null when nothing is known. */
export function pathDetail(facts: PathFacts): string | null {
  const byBuffer = [...facts.receives].sort((a, b) => (b.bufferMs ?? -1) - (a.bufferMs ?? -1));
  const lines = [
    ...facts.connectionLines,
    ...worstHeard(facts.receives),
    ...byBuffer.map(bufferLine).filter((line) => line !== null).slice(0, MAX_BUFFER_LINES),
    sendLine(facts.send),
    facts.tcpShare !== null && facts.tcpShare > 0 ? `в обход: ${Math.round(facts.tcpShare * 100)} % времени разговора` : null,
    facts.heardLoss !== null && facts.heardLoss >= SHOWN_SHARE_MIN ? `потери на слух в среднем: ${pct(facts.heardLoss)}` : null,
    soundLine(facts),
    facts.packetLoss !== null && facts.packetLoss >= SHOWN_SHARE_MIN ? `потери пакетов: ${pct(facts.packetLoss)}` : null,
    tempoLine(facts.tempo),
    peakLine(facts.peak, facts.bufferMs),
  ].filter((line) => line !== null);
  return lines.length > 0 ? lines.join('\n') : null;
}
