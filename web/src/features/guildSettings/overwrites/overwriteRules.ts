// Overwrite lists of one channel or category as plain data: reading a list whole, a bit's state for
// a target, setting a bit, what the editor offers and the texts of refusals.
import { z } from 'zod';
import { EVERYONE_ROLE_ID, maskAny, maskOr, maskWithout, PERM } from '../../../shared/permissionBits';
import { CHANNEL_PERM_ITEMS } from '../../../shared/permissionCatalogue';
import { channelOverrideSchema } from '../../../shared/wire/guilds';

export type Rule = z.infer<typeof channelOverrideSchema>;
export type Scope = 'channels' | 'categories';
export interface Target {
  type: 'role' | 'member';
  id: string;
}
export type BitChoice = 'deny' | 'none' | 'allow';
export type PlaceKind = 'category' | 'text' | 'voice';

export const EVERYONE: Target = { type: 'role', id: EVERYONE_ROLE_ID };
export const RULES_MAX = 50;
export const sameTarget = (a: Target | null, b: Target | null): boolean => !!a && !!b && a.type === b.type && a.id === b.id;
const isRuleOf = (target: Target) => (rule: Rule) => rule.targetType === target.type && rule.targetId === target.id;

/** The list, or null when an entry is invalid or a target repeats: never merged, never shown empty. */
export function readRuleList(body: unknown): Rule[] | null {
  const parsed = z.object({ overrides: z.array(channelOverrideSchema) }).safeParse(body);
  if (!parsed.success) return null;
  const keys = parsed.data.overrides.map((rule) => `${rule.targetType}\u0000${rule.targetId}`);
  return new Set(keys).size === keys.length ? parsed.data.overrides : null;
}

export const ruleOf = (list: readonly Rule[], target: Target): Rule | undefined => list.find(isRuleOf(target));
const masksOf = (rule: Rule | undefined) => ({ allow: rule?.allow ?? 0, deny: rule?.deny ?? 0 });

export function bitState(rule: Rule | undefined, bit: number): BitChoice {
  if (rule && maskAny(rule.deny, bit)) return 'deny';
  return rule && maskAny(rule.allow, bit) ? 'allow' : 'none';
}

/** The list with one bit of one target set; a rule left empty leaves the list. */
export function withBit(list: readonly Rule[], target: Target, bit: number, choice: BitChoice): Rule[] {
  const old = masksOf(ruleOf(list, target));
  const allow = choice === 'allow' ? maskOr(old.allow, bit) : maskWithout(old.allow, bit);
  const deny = choice === 'deny' ? maskOr(old.deny, bit) : maskWithout(old.deny, bit);
  return withRule(list, target, { allow, deny });
}

export function withRule(list: readonly Rule[], target: Target, masks: { allow: number; deny: number }): Rule[] {
  const index = list.findIndex(isRuleOf(target));
  if (masks.allow === 0 && masks.deny === 0) return list.filter((_, at) => at !== index);
  const rule: Rule = { targetType: target.type, targetId: target.id, ...masks };
  return index >= 0 ? list.map((entry, at) => (at === index ? rule : entry)) : [...list, rule];
}

export function isDirty(server: readonly Rule[], draft: readonly Rule[], target: Target | null): boolean {
  if (!target) return false;
  const [a, b] = [masksOf(ruleOf(server, target)), masksOf(ruleOf(draft, target))];
  return a.allow !== b.allow || a.deny !== b.deny;
}

export interface TargetRow {
  target: Target;
  rule: Rule | undefined;
  pending: boolean;
}

/** Everyone first, then every target with a rule in draft order, then the selected one without a rule. */
export function targetRows(draft: readonly Rule[], selected: Target | null): TargetRow[] {
  const rows: TargetRow[] = [{ target: EVERYONE, rule: ruleOf(draft, EVERYONE), pending: false }];
  for (const rule of draft) {
    const target: Target = { type: rule.targetType, id: rule.targetId };
    if (!sameTarget(target, EVERYONE)) rows.push({ target, rule, pending: false });
  }
  if (selected && !rows.some((row) => sameTarget(row.target, selected))) rows.push({ target: selected, rule: undefined, pending: true });
  return rows;
}

export function offeredItems(kind: PlaceKind, bots: boolean) {
  return CHANNEL_PERM_ITEMS.filter((item) => (item.key !== 'MANAGE_WEBHOOKS' || bots) && (kind === 'category' || item.where === 'both' || item.where === kind));
}

export function itemHeading(item: (typeof CHANNEL_PERM_ITEMS)[number], kind: PlaceKind): string {
  if (item.key === 'VIEW_CHANNEL') return kind === 'category' ? 'Основные права раздела' : 'Основные права канала';
  return item.where === 'voice' ? 'Права голосового канала' : 'Права текстового канала';
}

export const bitOf = (key: string): number => PERM[key as keyof typeof PERM];

export const CONFLICT_TEXT =
  'Правило изменил другой управляющий. Черновик сохранён. Нажмите «Сброс», чтобы загрузить актуальные правила, затем повторите нужную правку.';
export const SAVE_FAILED_TEXT = 'Не удалось сохранить правило. Черновик сохранён — проверьте связь и повторите.';

export function saveRefusalText(status: number, refusal: Record<string, unknown> | null, scope: Scope): string {
  const code = refusal?.error;
  if (status === 409 || code === 'override-conflict') return CONFLICT_TEXT;
  if (code === 'beyond-your-permissions') return 'Нельзя менять права, которых у вас нет.';
  if (code === 'outranked') return 'Эта роль выше вашей — её правило менять нельзя.';
  if (code === 'needs-manage-roles') return 'Правило для @everyone меняет тот, у кого есть «Управление ролями».';
  if (code === 'too-many-overrides') {
    const max = typeof refusal?.max === 'number' ? refusal.max : RULES_MAX;
    return `${scope === 'categories' ? 'В разделе' : 'В канале'} уже ${max} исключений — уберите лишние.`;
  }
  if (status === 403) return 'Не хватает прав для изменения этого правила.';
  if (status === 404) return 'Канал, роль или участник уже недоступны. Обновите правила кнопкой «Сброс».';
  if (status === 429) return 'Слишком много правок. Дождитесь окончания паузы и повторите сохранение.';
  return SAVE_FAILED_TEXT;
}
