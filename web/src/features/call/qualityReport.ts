// What the quality popup says about a call: the verdict, the minute's round-trip trace, the
// numbers, the route details and the text copied for support.
import { combinedQuality, rttText } from './callQuality';
import { pathOf } from './voiceBarText';

export interface QualityFacts {
  connecting: boolean;
  reconnecting: boolean;
  quality: string;
  rtt: number | null;
  transport: string | null;
  concealPct: number | null;
  confirmedReceiveImpairment: boolean;
}

export interface Verdict {
  title: string;
  explanation: string;
  level: 'wait' | 'poor' | 'good' | 'great' | 'measuring';
}

const CONCEALMENT_FLOOR_PCT = 3;
const HIGH_RTT_MS = 300;

export function qualityVerdict(facts: QualityFacts): Verdict {
  if (facts.connecting) return { title: 'Подключаемся', explanation: 'Замеров ещё нет, они появятся через пару секунд.', level: 'wait' };
  if (facts.reconnecting) return { title: 'Переподключаемся', explanation: 'Связь оборвалась, идёт восстановление. Выходить из канала не нужно.', level: 'poor' };
  const level = combinedQuality(facts.quality, facts.rtt);
  if (level === 'lost') return { title: 'Связь потеряна', explanation: 'Пакеты от сервера перестали приходить. Звонок восстановится сам, как только вернётся сеть; выходить из канала не нужно.', level: 'poor' };
  if (level === 'poor') {
    if (facts.confirmedReceiveImpairment) return { title: 'Слабое соединение', explanation: 'Входящий звук прерывается. Источник перебоев пока неизвестен.', level: 'poor' };
    if (facts.concealPct !== null && facts.concealPct >= CONCEALMENT_FLOOR_PCT) {
      return { title: 'Сеть теряет пакеты', explanation: `${rttText(facts.concealPct)} % звука приходится достраивать на слух. Чаще всего виноват Wi-Fi: провод или другой канал слышно сразу.`, level: 'poor' };
    }
    if (facts.rtt !== null && facts.rtt > HIGH_RTT_MS) return { title: 'Большая задержка', explanation: `${rttText(facts.rtt)} мс до сервера. На таком числе разговор идёт с паузой, и её слышно обоим.`, level: 'poor' };
    return { title: 'Слабое соединение', explanation: 'Сервер оценивает канал низко. Числа ниже показывают, где именно.', level: 'poor' };
  }
  if (pathOf(facts.transport) === 'обход') {
    return { title: 'Звук идёт в обход', explanation: 'Прямой путь не сложился, и звук идёт в обход. Задержка может быть нормальной, но на потерях появятся запинки. Помогает выйти из канала и зайти снова.', level: 'good' };
  }
  if (level === 'unknown') return { title: 'Замеряем', explanation: 'Связь есть, первая оценка сервера ещё не пришла.', level: 'measuring' };
  const explanation = 'Звук идёт напрямую, и сервер не жалуется на канал.';
  return level === 'excellent' ? { title: 'Связь отличная', explanation, level: 'great' } : { title: 'Связь хорошая', explanation, level: 'good' };
}

const TRACE_SAMPLES = 60;
const TRACE_FLOOR_MS = 60;
const LONE_POINT_STEP = 0.6;

export interface Trace {
  /** One polyline's points per unbroken run, in a 59 × 100 box. */
  lines: string[];
  peak: number | null;
}

export function tracePaths(samples: readonly (number | null)[]): Trace {
  const heard = samples.filter((value): value is number => value !== null && Number.isFinite(value));
  if (heard.length === 0) return { lines: [], peak: null };
  const peak = Math.max(...heard);
  const ceiling = Math.max(TRACE_FLOOR_MS, peak);
  const offset = Math.max(0, TRACE_SAMPLES - samples.length);
  const lines: string[] = [];
  let run: [number, number][] = [];
  const close = () => {
    if (run.length === 1) run.push([run[0][0] + LONE_POINT_STEP, run[0][1]]);
    if (run.length > 0) lines.push(run.map(([x, y]) => `${+x.toFixed(2)},${+y.toFixed(2)}`).join(' '));
    run = [];
  };
  samples.forEach((value, index) => {
    if (value === null || !Number.isFinite(value)) return close();
    run.push([index + offset, (1 - Math.min(1, value / ceiling)) * 100]);
  });
  close();
  return { lines, peak };
}

const msOrDash = (value: number | null): string => (value === null ? '—' : `${rttText(value)} мс`);
const pctOrDash = (value: number | null): string => (value === null ? '—' : `${rttText(value)} %`);

export function meanRtt(samples: readonly (number | null)[]): number | null {
  const heard = samples.filter((value): value is number => value !== null && Number.isFinite(value));
  return heard.length === 0 ? null : Math.round(heard.reduce((sum, value) => sum + value, 0) / heard.length);
}

export interface ReportFacts extends QualityFacts {
  rttTrace: readonly (number | null)[];
  pathDetail: string | null;
  bufferMs: number | null;
  bufferNeedMs: number | null;
  joinMs: number | null;
  joinPhases: readonly { name: string; ms: number }[];
}

/** The path detail's lines; a line is its label's pieces joined by " · ", so it is shown whole. */
export const detailPieces = (pathDetail: string | null): string[] => (pathDetail ?? '').split('\n').map((line) => line.trim()).filter((line) => line !== '');

const ROUTE_WORDS = { 'обход': 'в обход', 'через сервер': 'через сервер', 'прямо': 'напрямую' } as const;
export const routeWords = (transport: string | null): string => {
  const path = pathOf(transport);
  return path === null ? 'ещё не выбран' : ROUTE_WORDS[path];
};

export const bufferWords = (bufferMs: number, needMs: number | null): string => `${rttText(bufferMs)} мс${needMs === null ? '' : ` · оценка сети ${rttText(needMs)} мс`}`;

const SLOW_JOIN_MS = 3000;
const seconds = (ms: number): string => `${rttText(Math.round(ms / 10) / 100)} с`;

/** "Заход в канал" when joining took more than 3 s: the total and its phases. */
export function joinWords(joinMs: number | null, phases: readonly { name: string; ms: number }[]): string | null {
  if (joinMs === null || joinMs <= SLOW_JOIN_MS) return null;
  return `${seconds(joinMs)}: ${phases.map((phase) => `${phase.name} ${seconds(phase.ms)}`).join(', ')}`;
}

export function supportText(facts: ReportFacts): string {
  const trace = tracePaths(facts.rttTrace);
  return [
    'QUORIN · качество связи',
    `Приговор: ${qualityVerdict(facts).title}`,
    `Последний пинг: ${msOrDash(facts.rtt)} · средний: ${msOrDash(meanRtt(facts.rttTrace))} · пик за минуту: ${msOrDash(trace.peak)}`,
    `Потери на слух: ${pctOrDash(facts.concealPct)}`,
    `Транспорт: ${facts.transport ?? 'ещё не выбран'}`,
    ...(facts.bufferMs === null ? [] : [`Буфер приёма: ${rttText(facts.bufferMs)} мс`]),
    ...detailPieces(facts.pathDetail),
  ].join('\n');
}

export const numbers = (facts: Pick<ReportFacts, 'rtt' | 'rttTrace' | 'concealPct'>) => ({
  mean: meanRtt(facts.rttTrace) === null ? '—' : `${rttText(meanRtt(facts.rttTrace) as number)} мс`,
  last: facts.rtt === null ? 'замеряем' : `${rttText(facts.rtt)} мс`,
  concealed: pctOrDash(facts.concealPct),
});
