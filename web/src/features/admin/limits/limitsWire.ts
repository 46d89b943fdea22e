// The limits tab's answers: the configuration, the impact preview and the applied result, each
// accepted only when it agrees with what was asked and with itself.
import { z } from 'zod';
import { ПОТОЛКИ } from '../../../shared/ceilings';

const level = z.record(z.string(), z.number().int().nonnegative());
const HEX64 = /^[0-9a-f]{64}$/;
const VALUE_MAX = 2147483647;

export const ceilingsConfigSchema = z
  .object({
    canEdit: z.boolean(),
    потолки: z.record(z.string(), level),
    вКоде: z.record(z.string(), level),
    владельцы: z.record(z.string(), z.enum(['человек', 'сервер'])),
    уровни: z.object({ человек: z.array(z.string()), сервер: z.array(z.string()) }),
    неПравитсяПанелью: z.record(z.string(), z.string()),
    упоры: z.record(z.string(), z.number().int().nonnegative()),
  })
  .refine((config) =>
    Object.keys(config.потолки).every((key) => {
      const owner = config.владельцы[key];
      if (!Object.hasOwn(ПОТОЛКИ, key) || owner === undefined) return false;
      return config.уровни[owner].every((at) => Number.isInteger(config.потолки[key][at]) && Number.isInteger(config.вКоде[key]?.[at]));
    }),
  );
export type CeilingsConfig = z.infer<typeof ceilingsConfigSchema>;

export interface CeilingChange {
  ключ: string;
  уровень: string;
  значение: number;
}

const value = z.number().int().min(1).max(VALUE_MAX);
const changeSchema = z.strictObject({ ключ: z.string(), уровень: z.string(), значение: value });
const tierSchema = z.object({ tier: z.string(), before: value, after: value, cohortN: z.number().int().nonnegative(), personalOverrideN: z.number().int().nonnegative(), effectiveN: z.number().int().nonnegative() });
const counting = { unit: z.literal('accounts'), asOf: z.string().regex(/^\d{4}-\d{2}-\d{2}T/).refine((text) => !Number.isNaN(Date.parse(text))), totalEffectiveN: z.number().int().nonnegative(), tiers: z.array(tierSchema) };

const previewSchema = z.object({
  canApply: z.boolean(),
  expectedConfigRevision: z.string().regex(HEX64),
  codeFingerprint: z.string().regex(HEX64),
  changes: z.array(changeSchema),
  previewToken: z.string().min(1).max(16384).regex(/^\S+$/),
  expiresAt: z.number().int().positive(),
  ...counting,
});
export type ImpactPreview = z.infer<typeof previewSchema>;

const sameChanges = (a: readonly CeilingChange[], b: readonly CeilingChange[]) =>
  a.length === b.length && a.every((change, index) => change.ключ === b[index].ключ && change.уровень === b[index].уровень && change.значение === b[index].значение);

/** The preview, when it answers exactly these changes, tier by tier in their order, and adds up. */
export function readImpactPreview(body: unknown, changes: readonly CeilingChange[], config: CeilingsConfig): ImpactPreview | null {
  const parsed = previewSchema.safeParse(body);
  if (!parsed.success) return null;
  const preview = parsed.data;
  if (!sameChanges(preview.changes, changes) || preview.tiers.length !== changes.length) return null;
  const tiersAgree = preview.tiers.every((tier, index) => {
    const change = changes[index];
    return (
      tier.tier === change.уровень &&
      tier.before === config.потолки[change.ключ]?.[change.уровень] &&
      tier.after === change.значение &&
      tier.after > tier.before &&
      tier.personalOverrideN <= tier.cohortN &&
      tier.effectiveN === tier.cohortN - tier.personalOverrideN
    );
  });
  return tiersAgree && preview.tiers.reduce((sum, tier) => sum + tier.effectiveN, 0) === preview.totalEffectiveN ? preview : null;
}

const resultSchema = z.object({ ok: z.literal(true), revision: z.string().regex(HEX64), changes: z.array(changeSchema), impact: z.object(counting) });

/** The applied result, when it repeats the preview's changes and counts. */
export function readImpactResult(body: unknown, preview: ImpactPreview): boolean {
  const parsed = resultSchema.safeParse(body);
  if (!parsed.success || !sameChanges(parsed.data.changes, preview.changes)) return false;
  const { impact } = parsed.data;
  return (
    impact.totalEffectiveN === preview.totalEffectiveN &&
    impact.tiers.length === preview.tiers.length &&
    impact.tiers.every((tier, index) => {
      const shown = preview.tiers[index];
      return tier.before === shown.before && tier.cohortN === shown.cohortN && tier.personalOverrideN === shown.personalOverrideN && tier.effectiveN === shown.effectiveN;
    })
  );
}

export const historySchema = z.object({
  rows: z.array(z.object({ id: z.string(), ключ: z.string(), уровень: z.string(), значение: z.number().int().nonnegative(), кто: z.string(), когда: z.string() })),
  nextCursor: z.string().nullable(),
});
