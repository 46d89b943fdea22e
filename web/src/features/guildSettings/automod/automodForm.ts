// The word filter's form: its answer read against the service's limits, the form parsed into rules,
// and a draft carried onto newer rules so that one manager's added line and another's removed line
// both stay.
import { z } from 'zod';
import { GUILD_AUTOMOD_EXPECTED } from '../../../shared/wire/guilds';
import { rebaseDraft, type Merger } from '../../settings';

export interface Limits {
  words: number;
  allow: number;
  length: number;
  mentions: number;
}

export interface Rules {
  words: string[];
  allow: string[];
  mentionLimit: number | null;
  timeoutSecs: number | null;
}

export interface AutomodAnswer extends Rules {
  limits: Limits;
  expected: string | null;
  ignored: { words: string[]; allow: string[] } | null;
}

export interface AutomodFormValues {
  words: string;
  allow: string;
  mentionLimit: string;
  timeoutSecs: string;
}

const limitsSchema = z.strictObject({ words: z.number().int().min(1).max(1000), allow: z.number().int().min(1).max(100), length: z.number().int().min(1).max(60), mentions: z.number().int().min(1).max(50) });
const answerSchema = z.object({
  words: z.array(z.string()),
  allow: z.array(z.string()),
  mentionLimit: z.number().int().min(1).max(50).nullable(),
  timeoutSecs: z.number().int().min(60).max(604_800).nullable(),
  limits: limitsSchema.optional(),
  expected: z.string().regex(GUILD_AUTOMOD_EXPECTED).nullable(),
  ignored: z.object({ words: z.array(z.string()), allow: z.array(z.string()) }).optional(),
});

const fold = (line: string) => line.toLocaleLowerCase('ru-RU');

function listFits(list: readonly string[], max: number, length: number): boolean {
  if (list.length > max) return false;
  if (list.some((line) => line.length < 1 || line.length > length || line !== line.trim() || line.includes('\u0000'))) return false;
  return new Set(list.map(fold)).size === list.length;
}

/** The automod answer, or null when any part of it breaks its limits. */
export function readAutomodAnswer(body: unknown, known?: Limits): AutomodAnswer | null {
  const parsed = answerSchema.safeParse(body);
  if (!parsed.success) return null;
  const limits = parsed.data.limits ?? known;
  if (!limits) return null;
  const { words, allow, mentionLimit, timeoutSecs, expected, ignored } = parsed.data;
  if (!listFits(words, limits.words, limits.length) || !listFits(allow, limits.allow, limits.length)) return null;
  if (mentionLimit !== null && mentionLimit > limits.mentions) return null;
  if (expected === null && (words.length > 0 || allow.length > 0 || mentionLimit !== null || timeoutSecs !== null)) return null;
  if (ignored) {
    for (const key of ['words', 'allow'] as const) {
      if (new Set(ignored[key]).size !== ignored[key].length || ignored[key].some((line) => !parsed.data[key].includes(line))) return null;
    }
  }
  return { words, allow, mentionLimit, timeoutSecs, limits, expected, ignored: ignored ?? null };
}

export const formOfRules = (rules: Rules): AutomodFormValues => ({
  words: rules.words.join('\n'),
  allow: rules.allow.join('\n'),
  mentionLimit: rules.mentionLimit === null ? '' : String(rules.mentionLimit),
  timeoutSecs: rules.timeoutSecs === null ? '' : String(rules.timeoutSecs),
});

/** One list's lines: trimmed, empty ones dropped, later repeats (ignoring case) dropped. */
export function parseLines(text: string): string[] {
  const seen = new Set<string>();
  const lines: string[] = [];
  for (const raw of text.split(/\r\n|\r|\n/)) {
    const line = raw.trim();
    if (line === '' || seen.has(fold(line))) continue;
    seen.add(fold(line));
    lines.push(line);
  }
  return lines;
}

const numberMessage = (min: number, max: number) => `Введите целое число от ${min} до ${max}.`;

function parseNumber(text: string, min: number, max: number): { value: number | null; error: string | null } {
  const trimmed = text.trim();
  if (trimmed === '') return { value: null, error: null };
  if (!/^\d+$/.test(trimmed)) return { value: null, error: numberMessage(min, max) };
  const value = Number(trimmed);
  return value >= min && value <= max ? { value, error: null } : { value: null, error: numberMessage(min, max) };
}

export type FormErrors = Partial<Record<keyof AutomodFormValues, string>>;

export function parseForm(form: AutomodFormValues, server: AutomodAnswer): { rules: Rules; errors: FormErrors } {
  const errors: FormErrors = {};
  const list = (key: 'words' | 'allow', limit: number): string[] => {
    const lines = form[key] === server[key].join('\n') ? server[key] : parseLines(form[key]);
    if (lines.length > limit) errors[key] = `Не больше ${limit} строк. Сейчас ${lines.length}.`;
    else if (lines.some((line) => line.length > server.limits.length)) errors[key] = `В одной строке должно быть не больше ${server.limits.length} знаков.`;
    return lines;
  };
  const words = list('words', server.limits.words);
  const allow = list('allow', server.limits.allow);
  const mention = parseNumber(form.mentionLimit, 1, server.limits.mentions);
  const timeout = parseNumber(form.timeoutSecs, 60, 604_800);
  if (mention.error) errors.mentionLimit = mention.error;
  if (timeout.error) errors.timeoutSecs = timeout.error;
  return { rules: { words, allow, mentionLimit: mention.value, timeoutSecs: timeout.value }, errors };
}

export const sameRules = (a: Rules, b: Rules): boolean =>
  a.mentionLimit === b.mentionLimit && a.timeoutSecs === b.timeoutSecs && a.words.join('\n') === b.words.join('\n') && a.allow.join('\n') === b.allow.join('\n');

/** A list merged line by line: the server's lines, without those the draft removed, with those it added. */
const listMerger: Merger = (base, draft, server) => {
  if (draft === base) return { value: server, both: false };
  const [was, now, there] = [parseLines(String(base)), parseLines(String(draft)), parseLines(String(server))];
  const wasSet = new Set(was.map(fold));
  const nowSet = new Set(now.map(fold));
  const kept = there.filter((line) => !(wasSet.has(fold(line)) && !nowSet.has(fold(line))));
  const keptSet = new Set(kept.map(fold));
  const added = now.filter((line) => !wasSet.has(fold(line)) && !keptSet.has(fold(line)));
  return { value: [...kept, ...added].join('\n'), both: false };
};

const FIELD_LABELS: Record<string, string> = { mentionLimit: 'предел упоминаний', timeoutSecs: 'тайм-аут за слово' };

/** The draft carried onto newer rules, with the note that says how. */
export function rebaseForm(base: AutomodFormValues, draft: AutomodFormValues, server: AutomodFormValues, prefix: string): { form: AutomodFormValues; note: string } {
  const { draft: next, both } = rebaseDraft({ ...base }, { ...draft }, { ...server }, { words: listMerger, allow: listMerger });
  const note =
    both.length > 0
      ? `${prefix} Ваши правки перенесены на эту версию; оба изменили: ${both.map((key) => FIELD_LABELS[key] ?? key).join(', ')} — стоит ваше значение. Проверьте и сохраните.`
      : `${prefix} Ваши правки перенесены на эту версию, чужие изменения сохранены. Проверьте и сохраните.`;
  return { form: next as unknown as AutomodFormValues, note };
}
