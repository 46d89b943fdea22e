// Badges of time: how long the account exists and how long the person has held a subscription.
const DAY = 86_400_000;

export const СТУПЕНИ_СТАЖА = Object.freeze([
  { days: 1826, имя: 'Пять лет на площадке', форма: 'корни' },
  { days: 1095, имя: 'Три года на площадке', форма: 'дерево' },
  { days: 730, имя: 'Два года на площадке', форма: 'ветвь' },
  { days: 365, имя: 'Год на площадке', форма: 'лист' },
  { days: 182, имя: 'Полгода на площадке', форма: 'росток' },
] as const);
export type AgeStep = (typeof СТУПЕНИ_СТАЖА)[number];

const timeOf = (value: unknown): number =>
  value instanceof Date ? value.getTime() : typeof value === 'number' ? value : typeof value === 'string' ? Date.parse(value) : NaN;

export function ступеньСтажа(created: unknown, now: unknown = Date.now()): AgeStep | null {
  const days = Math.floor((timeOf(now) - timeOf(created)) / DAY);
  if (!Number.isFinite(days) || days < 0) return null;
  return СТУПЕНИ_СТАЖА.find((step) => days >= step.days) ?? null;
}

export const SUBSCRIPTION_TENURE_STEPS = Object.freeze([
  { days: 30, name: 'Месяц с подпиской' },
  { days: 90, name: 'Три месяца с подпиской' },
  { days: 180, name: 'Полгода с подпиской' },
  { days: 365, name: 'Год с подпиской' },
  { days: 730, name: 'Два года с подпиской' },
  { days: 1095, name: 'Три года с подпиской' },
  { days: 1825, name: 'Пять лет с подпиской' },
  { days: 2190, name: 'Шесть лет с подпиской и больше' },
] as const);

export interface SubscriptionTenure {
  since: string | null;
  tier: number;
  nextAt: string | null;
}

const NONE: SubscriptionTenure = { since: null, tier: 0, nextAt: null };
const nextStepAt = (since: number, tier: number): string | null =>
  tier < SUBSCRIPTION_TENURE_STEPS.length ? new Date(since + SUBSCRIPTION_TENURE_STEPS[tier].days * DAY).toISOString() : null;

export function subscriptionTenure(since: unknown, now: unknown = Date.now()): SubscriptionTenure {
  const [start, end] = [timeOf(since), timeOf(now)];
  if (!Number.isFinite(start) || !Number.isFinite(end) || start <= 0 || start > end) return { ...NONE };
  const days = Math.floor((end - start) / DAY);
  const tier = SUBSCRIPTION_TENURE_STEPS.filter((step) => days >= step.days).length;
  return { since: new Date(start).toISOString(), tier, nextAt: nextStepAt(start, tier) };
}

export function isSubscriptionTenure(value: unknown): value is SubscriptionTenure {
  if (value === null || typeof value !== 'object' || Array.isArray(value) || Object.getPrototypeOf(value) !== Object.prototype) return false;
  const { since, tier, nextAt } = value as Record<string, unknown>;
  if (typeof tier !== 'number' || !Number.isInteger(tier) || tier < 0 || tier > SUBSCRIPTION_TENURE_STEPS.length) return false;
  if (since === null) return tier === 0 && nextAt === null;
  if (typeof since !== 'string' || since.length > 32) return false;
  const start = Date.parse(since);
  if (!(start > 0) || new Date(start).toISOString() !== since) return false;
  return nextAt === nextStepAt(start, tier);
}
