// The voice-quality report a page sends about a call, and the names of what a page may refuse.
import { z } from 'zod';
import { CALL_END_ACTORS } from './voice';

export const ВЕРСИЯ_ОТЧЁТА_ГОЛОСА = 1;
export const ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ = 8 * 1024;
export const ПОТОЛОК_ВЫДЕРЖКИ_ОТСЧЁТОВ = 960;

export const ПРИЧИНЫ_КОНЦА_ЗВОНКА = ['leave', 'page', 'drop', 'dup', 'other'] as const;
export const ОБОЛОЧКИ_КЛИЕНТА = ['web', 'desktop', 'mobile'] as const;
export const ДВИЖКИ_КЛИЕНТА = ['chromium', 'firefox', 'webkit', 'unknown'] as const;
export const ПЛАТФОРМЫ_КЛИЕНТА = ['win', 'mac', 'linux', 'android', 'ios', 'unknown'] as const;
export const ШУМОДАВЫ_ЗВОНКА = ['none', 'browser', 'rnnoise', 'deepfilter'] as const;
export const РЕЖИМЫ_ЭХА = ['off', 'on', 'all', 'remote', 'unknown'] as const;
export const ПУТИ_МИКРОФОНА = ['box', 'graph', 'native', 'none'] as const;

export const СЧЁТЧИКИ_СТУПЕНИ = [
  'stageBlocks', 'passBlocks', 'passNoLag', 'passNoRaw', 'passNoFar', 'passIrregular', 'rawFrames', 'rawGaps', 'rawResets', 'procGaps',
  'lagSearches', 'lagLocks', 'lagSwitches', 'farAnchors', 'farResyncs', 'farUnderrun', 'farLate', 'farLost', 'farRestarts',
  'holdChanges', 'holdProbes', 'waitOffs', 'skips', 'restored', 'whyCand', 'whyOk', 'whyLeak', 'whyPb', 'whyExpl', 'whyQ', 'whyErle',
  'waitCount', 'reports', 'holdCeilReports', 'sessions',
] as const;
export const МАКСИМУМЫ_СТУПЕНИ = ['holdMax', 'costMedUs', 'costMaxUs', 'searchMaxUs', 'waitMaxUs', 'rawRate', 'rawRefusedRate'] as const;
export const ПОЛЯ_СТУПЕНИ = [...СЧЁТЧИКИ_СТУПЕНИ, ...МАКСИМУМЫ_СТУПЕНИ] as const;
export const ПОЛЯ_ПРИЁМА = [
  'polls', 'bufMedMs', 'bufP95Ms', 'bufMaxMs', 'needMedMs', 'concMeanPm', 'concP95Pm', 'concMaxPm', 'lossMeanPm', 'lossMaxPm',
  'stretchMeanBp', 'squeezeMeanBp', 'rttMedMs', 'rttMaxMs', 'reconnFull', 'reconnSignal', 'bufResets', 'arrJitMedMs', 'arrJitP95Ms',
  'upJitMedMs', 'upJitP95Ms', 'upLossMeanPm', 'upRttMedMs', 'hiddenPm', 'tcpPm', 'streamsMax', 'worstSharePm', 'micJudged',
  'micLate20Pm', 'micLate40Pm', 'iconPoorPm', 'lkPoorPm',
] as const;

const counter = z.number().int().min(0).max(2 ** 31 - 1).optional();
const counters = (keys: readonly string[]) => z.strictObject(Object.fromEntries(keys.map((key) => [key, counter])));
const quality = z.enum(['excellent', 'good', 'poor', 'lost', 'unknown']);
const BADGE_REASON =
  /^(?:нет данных|сервер: связь потеряна|приём речи остановился|(?:потери отправки|потери приёма|достраивание) (?:100|[1-9]?\d)(?:[.,]\d+)? %|(?:пинг|дрожь) \d{1,10} мс)$/;

export const схемаОтчётаГолоса = z.strictObject({
  v: z.literal(ВЕРСИЯ_ОТЧЁТА_ГОЛОСА),
  call: z.string().regex(/^[A-Za-z0-9_-]{16,32}$/),
  seq: z.number().int().min(0).max(100_000),
  fin: z.boolean(),
  why: z.enum(ПРИЧИНЫ_КОНЦА_ЗВОНКА).optional(),
  by: z.enum(CALL_END_ACTORS).optional(),
  sec: z.number().int().min(0).max(172_800),
  app: z.string().regex(/^[0-9A-Za-z.+_-]{1,24}$/),
  build: z.string().regex(/^\d{1,16}$/).optional(),
  shell: z.enum(ОБОЛОЧКИ_КЛИЕНТА),
  engine: z.enum(ДВИЖКИ_КЛИЕНТА),
  platform: z.enum(ПЛАТФОРМЫ_КЛИЕНТА),
  ns: z.enum(ШУМОДАВЫ_ЗВОНКА),
  ec: z.enum(РЕЖИМЫ_ЭХА),
  path: z.enum(ПУТИ_МИКРОФОНА),
  cfg: z.number().int().min(0).max(10_000),
  aec: counters(ПОЛЯ_СТУПЕНИ).optional(),
  net: counters(ПОЛЯ_ПРИЁМА)
    .extend({ качествоLiveKit: quality.optional(), качествоЗначка: quality.optional(), причинаЗначка: z.string().regex(BADGE_REASON).optional() })
    .optional(),
  worst: z.string().regex(/^[0-9A-Za-z_-]{1,64}$/).optional(),
});
export type VoiceReport = z.infer<typeof схемаОтчётаГолоса>;

