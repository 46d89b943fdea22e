// The call's diagnostics bank: what the voice engine and the microphone processors measure during
// a call, sent as compact reports without audio, names or free text: every 3 minutes, when the
// page goes to the background a minute after the last one, and a final one at the call's end.
import { CALL_END_ACTORS } from '../../../shared/wire/voice';
import {
  ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ,
  ПОТОЛОК_ВЫДЕРЖКИ_ОТСЧЁТОВ,
  ПОЛЯ_СТУПЕНИ,
  ПОЛЯ_ПРИЁМА,
  СЧЁТЧИКИ_СТУПЕНИ,
  ВЕРСИЯ_ОТЧЁТА_ГОЛОСА,
  type VoiceReport,
} from '../../../shared/wire/voiceReport';
import { clampCount, DiagHistogram } from './diagHistogram';

export const FLUSH_EVERY_MS = 180_000;
export const BACKGROUND_AFTER_MS = 60_000;
const LIVE_PROCESSORS_MAX = 16;
const WORST_KEPT = 32;
const SEQ_MAX = 100_000;
const SEC_MAX = 172_800;
const CFG_MAX = 10_000;

// The summed counters of a summary: the schema's list up to the verdicts, which come from its `why`.
const STAGE_COUNTERS = СЧЁТЧИКИ_СТУПЕНИ.slice(0, СЧЁТЧИКИ_СТУПЕНИ.indexOf('whyCand'));
const VERDICTS = { whyCand: 'cand', whyOk: 'ok', whyLeak: 'leak', whyPb: 'pb', whyExpl: 'expl', whyQ: 'q', whyErle: 'erle' } as const;

export type EndWhy = 'leave' | 'page' | 'drop' | 'dup' | 'other';
type Quality = 'excellent' | 'good' | 'poor' | 'lost' | 'unknown';
export interface DiagMeta {
  ns: VoiceReport['ns'];
  ec: VoiceReport['ec'];
  path: VoiceReport['path'];
}
export interface DiagEnvironment {
  app: string;
  build?: string;
  shell: VoiceReport['shell'];
  engine: VoiceReport['engine'];
  platform: VoiceReport['platform'];
}
export interface ReceivePoll {
  качествоLiveKit?: unknown;
  качествоЗначка?: unknown;
  причинаЗначка?: unknown;
  буферМс?: number | null;
  нужноМс?: number | null;
  замазка?: number | null;
  потери?: number | null;
  растянуто?: number | null;
  сжато?: number | null;
  скрыто?: boolean;
  наTCP?: boolean | null;
  потоков?: number | null;
  дрожьПриходаМс?: number | null;
  дрожьОтправкиМс?: number | null;
  пингОтправкиМс?: number | null;
  потериОтправки?: number | null;
  кто?: string | null;
}
export type StageSummary = Record<string, unknown> & { why?: Record<string, unknown> };

export interface DiagWorld {
  now(): number;
  send(report: VoiceReport): void;
  environment(): DiagEnvironment;
  randomBytes(count: number): Uint8Array;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const QUALITIES = new Set(['excellent', 'good', 'poor', 'lost', 'unknown']);
const quality = (value: unknown): Quality => (typeof value === 'string' && QUALITIES.has(value) ? (value as Quality) : 'unknown');
const REASON =
  /^(?:нет данных|сервер: связь потеряна|(?:потери отправки|потери приёма|достраивание) (?:100|[1-9]?\d)(?:[.,]\d+)? %|(?:пинг|дрожь) \d{1,10} мс)$/;
/** The icon's reason as the report may carry it: one of the fixed forms, else "нет данных". */
export const reasonOf = (value: unknown): string => (typeof value === 'string' && REASON.test(value) ? value : 'нет данных');

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const ID = /^[0-9A-Za-z_-]{1,64}$/;
const ACTORS = new Set<string>(CALL_END_ACTORS);

class SumAndCount {
  sum = 0;
  count = 0;
  add(value: number): void {
    this.sum += value;
    this.count++;
  }
  mean(): number | null {
    return this.count === 0 ? null : this.sum / this.count;
  }
}

function freshBank() {
  return {
    call: '',
    startedAt: 0,
    seq: 0,
    lastFlushAt: 0,
    signature: null as string | null,
    cfg: 0,
    banked: new Map<string, number>(),
    live: new Map<unknown, StageSummary>(),
    sessions: 0,
    reports: 0,
    holdCeil: 0,
    holdMax: 0,
    cost: new DiagHistogram(),
    costMax: 0,
    searchMax: 0,
    waitMax: 0,
    waits: 0,
    rawRate: 0,
    rawRefusedRate: 0,
    sawStage: false,
    audioPolls: 0,
    polls: 0,
    buffer: new DiagHistogram(),
    need: new DiagHistogram(),
    concealment: new DiagHistogram(),
    concealmentSum: new SumAndCount(),
    loss: new DiagHistogram(),
    lossSum: new SumAndCount(),
    stretch: 0,
    squeeze: 0,
    tempoCount: 0,
    rtt: new DiagHistogram(),
    arrivalJitter: new DiagHistogram(),
    uploadJitter: new DiagHistogram(),
    uploadRtt: new DiagHistogram(),
    uploadLoss: new SumAndCount(),
    icon: null as { качествоLiveKit: Quality; качествоЗначка: Quality; причинаЗначка: string } | null,
    iconPolls: 0,
    iconPoor: 0,
    serverPoor: 0,
    hiddenPolls: 0,
    pathPolls: 0,
    tcpPolls: 0,
    streamsMax: 0,
    worst: new Map<string, number>(),
    worstTotal: 0,
    mic: null as { judged: number; late20: number; late40: number } | null,
    micJudged: 0,
    micLate20: 0,
    micLate40: 0,
    reconnFull: 0,
    reconnSignal: 0,
    bufResets: 0,
    sawNet: false,
  };
}

const perMille = (part: number, whole: number) => (whole > 0 ? (part * 1000) / whole : 0);
const blocksOf = (summary: StageSummary) => clampCount(summary.stageBlocks) + clampCount(summary.passBlocks);

export function createCallDiag(world: DiagWorld) {
  let bank = freshBank();
  let running = false;
  let meta: () => DiagMeta = () => ({ ns: 'none', ec: 'unknown', path: 'none' });
  let timer: unknown = null;

  const checkSignature = () => {
    const current = meta();
    const signature = `${current.ns}|${current.ec}|${current.path}`;
    if (bank.signature !== null && bank.signature !== signature) bank.cfg++;
    bank.signature = signature;
  };

  function fold(summary: StageSummary): void {
    for (const key of STAGE_COUNTERS) bank.banked.set(key, (bank.banked.get(key) ?? 0) + clampCount(summary[key]));
    for (const [key, name] of Object.entries(VERDICTS)) bank.banked.set(key, (bank.banked.get(key) ?? 0) + clampCount(summary.why?.[name]));
  }

  function aec(): Record<string, number> | undefined {
    if (!bank.sawStage) return undefined;
    const sums = new Map(bank.banked);
    for (const summary of bank.live.values()) {
      for (const key of STAGE_COUNTERS) sums.set(key, (sums.get(key) ?? 0) + clampCount(summary[key]));
      for (const [key, name] of Object.entries(VERDICTS)) sums.set(key, (sums.get(key) ?? 0) + clampCount(summary.why?.[name]));
    }
    const out: Record<string, number> = Object.fromEntries([...sums].map(([key, value]) => [key, clampCount(value)]));
    Object.assign(out, {
      waitCount: clampCount(bank.waits),
      reports: clampCount(bank.reports),
      holdCeilReports: clampCount(bank.holdCeil),
      sessions: clampCount(bank.sessions),
      holdMax: clampCount(bank.holdMax),
      costMedUs: clampCount(bank.cost.quantile(0.5)),
      costMaxUs: clampCount(bank.costMax),
      searchMaxUs: clampCount(bank.searchMax),
      waitMaxUs: clampCount(bank.waitMax),
      rawRate: clampCount(bank.rawRate),
      rawRefusedRate: clampCount(bank.rawRefusedRate),
    });
    return Object.fromEntries(ПОЛЯ_СТУПЕНИ.filter((key) => key in out).map((key) => [key, out[key]]));
  }

  function net(): VoiceReport['net'] {
    if (!bank.sawNet) return undefined;
    const b = bank;
    const out: Record<string, number | null> = {
      polls: b.polls,
      bufMedMs: b.buffer.quantile(0.5),
      bufP95Ms: b.buffer.quantile(0.95),
      bufMaxMs: b.buffer.count ? b.buffer.max : null,
      needMedMs: b.need.quantile(0.5),
      concMeanPm: b.concealmentSum.mean(),
      concP95Pm: b.concealment.quantile(0.95),
      concMaxPm: b.concealment.count ? b.concealment.max : null,
      lossMeanPm: b.lossSum.mean(),
      lossMaxPm: b.loss.count ? b.loss.max : null,
      stretchMeanBp: b.tempoCount ? b.stretch / b.tempoCount : null,
      squeezeMeanBp: b.tempoCount ? b.squeeze / b.tempoCount : null,
      rttMedMs: b.rtt.quantile(0.5),
      rttMaxMs: b.rtt.count ? b.rtt.max : null,
      reconnFull: b.reconnFull,
      reconnSignal: b.reconnSignal,
      bufResets: b.bufResets,
      streamsMax: b.streamsMax,
      hiddenPm: perMille(b.hiddenPolls, b.polls),
    };
    if (b.pathPolls > 0) out.tcpPm = perMille(b.tcpPolls, b.pathPolls);
    if (b.arrivalJitter.count > 0) Object.assign(out, { arrJitMedMs: b.arrivalJitter.quantile(0.5), arrJitP95Ms: b.arrivalJitter.quantile(0.95) });
    if (b.uploadJitter.count > 0) Object.assign(out, { upJitMedMs: b.uploadJitter.quantile(0.5), upJitP95Ms: b.uploadJitter.quantile(0.95), upRttMedMs: b.uploadRtt.quantile(0.5) });
    if (b.uploadLoss.count > 0) out.upLossMeanPm = b.uploadLoss.mean();
    if (b.worstTotal > 0) out.worstSharePm = perMille(Math.max(...b.worst.values()), b.worstTotal);
    if (b.micJudged > 0) Object.assign(out, { micJudged: b.micJudged, micLate20Pm: perMille(b.micLate20, b.micJudged), micLate40Pm: perMille(b.micLate40, b.micJudged) });
    if (b.iconPolls > 0) Object.assign(out, { iconPoorPm: perMille(b.iconPoor, b.iconPolls), lkPoorPm: perMille(b.serverPoor, b.iconPolls) });
    const counted = Object.fromEntries(ПОЛЯ_ПРИЁМА.filter((key) => out[key] !== undefined && out[key] !== null).map((key) => [key, clampCount(out[key])]));
    return { ...counted, ...(b.icon ?? {}) } as VoiceReport['net'];
  }

  function report(fin: boolean, why?: EndWhy, by?: string): VoiceReport {
    const environment = world.environment();
    const current = meta();
    const body: VoiceReport = {
      v: ВЕРСИЯ_ОТЧЁТА_ГОЛОСА,
      call: bank.call,
      seq: Math.min(SEQ_MAX, bank.seq),
      fin,
      ...(fin ? { why: why ?? 'other' } : {}),
      ...(fin && why === 'leave' && by !== undefined && ACTORS.has(by) ? { by: by as VoiceReport['by'] } : {}),
      sec: clampCount((world.now() - bank.startedAt) / 1000, SEC_MAX),
      app: /^[0-9A-Za-z.+_-]{1,24}$/.test(environment.app) ? environment.app : 'unknown',
      ...(environment.build !== undefined && /^\d{1,16}$/.test(environment.build) ? { build: environment.build } : {}),
      shell: environment.shell,
      engine: environment.engine,
      platform: environment.platform,
      ns: current.ns,
      ec: current.ec,
      path: current.path,
      cfg: Math.min(CFG_MAX, bank.cfg),
    };
    const echo = aec();
    if (echo) body.aec = echo;
    const receive = net();
    if (receive) body.net = receive;
    // Every number is bounded, so this never triggers; the limit still holds whatever is added later.
    if (new TextEncoder().encode(JSON.stringify(body)).length > ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ) delete body.aec;
    return body;
  }

  function flush(fin = false, why?: EndWhy, by?: string): void {
    bank.lastFlushAt = world.now();
    const body = report(fin, why, by);
    bank.seq++;
    try {
      world.send(body);
    } catch {
      // A lost report is only a lost report.
    }
  }

  function stop(): void {
    if (timer !== null) world.clearInterval(timer);
    timer = null;
    running = false;
    bank = freshBank();
  }

  const api = {
    начать(nextMeta: () => DiagMeta): string {
      if (running) api.закончить('drop');
      bank = freshBank();
      meta = nextMeta;
      running = true;
      bank.call = Array.from(world.randomBytes(22), (byte) => BASE64URL[byte & 63]).join('');
      bank.startedAt = world.now();
      bank.lastFlushAt = bank.startedAt;
      checkSignature();
      timer = world.setInterval(() => running && flush(), FLUSH_EVERY_MS);
      return bank.call;
    },
    переподключение(kind: string): void {
      if (!running) return;
      bank.sawNet = true;
      if (kind === 'full') bank.reconnFull++;
      else bank.reconnSignal++;
    },
    сбросЗавала(): void {
      if (running) bank.bufResets++;
    },
    сводкаСтупени(processor: unknown, summary: StageSummary): void {
      if (!running || summary === null || typeof summary !== 'object') return;
      const previous = bank.live.get(processor);
      if (previous && blocksOf(summary) < blocksOf(previous)) {
        fold(previous);
        bank.live.delete(processor);
      }
      if (!bank.live.has(processor)) {
        bank.sessions++;
        if (bank.live.size >= LIVE_PROCESSORS_MAX) {
          const [oldest, kept] = bank.live.entries().next().value as [unknown, StageSummary];
          fold(kept);
          bank.live.delete(oldest);
        }
      }
      bank.live.set(processor, summary);
      bank.sawStage = true;
      bank.reports++;
      const hold = clampCount(summary.hold);
      bank.holdMax = Math.max(bank.holdMax, hold);
      if (hold >= ПОТОЛОК_ВЫДЕРЖКИ_ОТСЧЁТОВ) bank.holdCeil++;
      if (finite(summary.ценаМкс) && summary.ценаМкс > 0) bank.cost.add(summary.ценаМкс);
      bank.costMax = Math.max(bank.costMax, clampCount(summary.ценаМаксМкс));
      bank.searchMax = Math.max(bank.searchMax, clampCount(summary.поискМаксМкс));
      bank.waitMax = Math.max(bank.waitMax, clampCount(summary.ждалМаксМкс));
      bank.waits += clampCount(summary.ждалРаз);
      if (finite(summary.rawRate) && summary.rawRate > 0) bank.rawRate = summary.rawRate;
      const refused = typeof summary.rawRefused === 'string' ? /(?<!\d)(\d{4,6})(?!\d)/.exec(summary.rawRefused) : null;
      if (refused) bank.rawRefusedRate = Number(refused[1]);
    },
    опросПриёма(poll: ReceivePoll): void {
      if (!running || poll === null || typeof poll !== 'object') return;
      const b = bank;
      b.sawNet = true;
      if (poll.качествоLiveKit !== undefined && poll.качествоЗначка !== undefined && poll.причинаЗначка !== undefined) {
        b.icon = { качествоLiveKit: quality(poll.качествоLiveKit), качествоЗначка: quality(poll.качествоЗначка), причинаЗначка: reasonOf(poll.причинаЗначка) };
        b.iconPolls++;
        if (b.icon.качествоЗначка === 'poor' || b.icon.качествоЗначка === 'lost') b.iconPoor++;
        if (b.icon.качествоLiveKit === 'poor' || b.icon.качествоLiveKit === 'lost') b.serverPoor++;
      }
      checkSignature();
      const { буферМс, нужноМс, замазка, потери, растянуто, сжато } = poll;
      if (finite(буферМс)) b.buffer.add(буферМс);
      if (finite(нужноМс)) b.need.add(нужноМс);
      if (finite(замазка) && замазка >= 0) {
        b.concealment.add(замазка * 1000);
        b.concealmentSum.add(Math.min(1000, замазка * 1000));
      }
      if (finite(потери) && потери >= 0) {
        b.loss.add(потери * 1000);
        b.lossSum.add(Math.min(1000, потери * 1000));
      }
      const tempo = finite(растянуто) || finite(сжато);
      if (tempo) {
        b.stretch += finite(растянуто) && растянуто > 0 ? Math.min(10_000, растянуто * 10_000) : 0;
        b.squeeze += finite(сжато) && сжато > 0 ? Math.min(10_000, сжато * 10_000) : 0;
        b.tempoCount++;
      }
      if (finite(буферМс) || finite(замазка) || finite(потери) || tempo) b.audioPolls++;
      b.polls++;
      if (poll.скрыто === true) b.hiddenPolls++;
      if (typeof poll.наTCP === 'boolean') {
        b.pathPolls++;
        if (poll.наTCP) b.tcpPolls++;
      }
      if (finite(poll.потоков)) b.streamsMax = Math.max(b.streamsMax, clampCount(poll.потоков));
      if (finite(poll.дрожьПриходаМс)) b.arrivalJitter.add(poll.дрожьПриходаМс);
      if (finite(poll.дрожьОтправкиМс)) b.uploadJitter.add(poll.дрожьОтправкиМс);
      if (finite(poll.пингОтправкиМс)) b.uploadRtt.add(poll.пингОтправкиМс);
      if (finite(poll.потериОтправки) && poll.потериОтправки >= 0) b.uploadLoss.add(Math.min(1000, poll.потериОтправки * 1000));
      const who = typeof poll.кто === 'string' ? poll.кто.split('~')[0] : '';
      if (finite(буферМс) && ID.test(who) && (b.worst.has(who) || b.worst.size < WORST_KEPT)) {
        b.worst.set(who, (b.worst.get(who) ?? 0) + 1);
        b.worstTotal++;
      }
    },
    дрожьМикрофона(judged: number, late20: number, late40: number): void {
      if (!running || ![judged, late20, late40].every((value) => finite(value) && value >= 0)) return;
      const last = bank.mic;
      const restarted = !last || judged < last.judged || late20 < last.late20 || late40 < last.late40;
      bank.micJudged += restarted ? judged : judged - last.judged;
      bank.micLate20 += restarted ? late20 : late20 - last.late20;
      bank.micLate40 += restarted ? late40 : late40 - last.late40;
      bank.mic = { judged, late20, late40 };
    },
    задержкаМс(ms: number): void {
      if (!running || !finite(ms) || ms < 0) return;
      bank.sawNet = true;
      bank.rtt.add(ms);
    },
    закончить(why: EndWhy = 'other', by?: string): void {
      if (!running) return;
      checkSignature();
      flush(true, why, by);
      stop();
    },
    фон(): void {
      if (running && world.now() - bank.lastFlushAt >= BACKGROUND_AFTER_MS) flush();
    },
    страницаУходит(): void {
      api.закончить('page');
    },
    снимок(fin = false, why?: EndWhy, by?: string): VoiceReport | null {
      return running ? report(fin, why, by) : null;
    },
    get текущийЗвонок(): string | null {
      return running ? bank.call : null;
    },
    get активен(): boolean {
      return running;
    },
  };
  return api;
}

export type CallDiag = ReturnType<typeof createCallDiag>;
