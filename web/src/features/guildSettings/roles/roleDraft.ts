// The role editor's rules: a role's editable form, what each permission switch shows, a draft
// carried onto a newer role (the manager's changed bits win, every other bit follows the server),
// the order after one move, and the contrast note under the preview.
import { ALL_PERMISSIONS, CHANNEL_PERMISSIONS, DEFAULT_PERMISSIONS, ЖДУТ_ВОЗМОЖНОСТИ, can, maskAnd, maskAny, maskCount, maskOr, maskWithout, maskXor, PERM, permNames, type PermName } from '../../../shared/permissionBits';
import { PERM_GROUPS } from '../../../shared/permissionCatalogue';
import type { CustomRole, roleEditSnapshotSchema } from '../../../shared/wire/guilds';
import { стильРоли } from '../../../shared/wire/guilds';
import type { z } from 'zod';
import { rebaseDraft, type Merger } from '../../settings';
import { худшийКонтрастСтиля, нуженВторойЦвет } from '../../../store/guilds';

export type RoleSnapshot = z.infer<typeof roleEditSnapshotSchema>;

export interface RoleForm {
  name: string;
  color: string | null;
  style: string;
  colorSecondary: string | null;
  permissions: number;
  hoist: boolean;
  mentionable: boolean;
}

export const NAME_PALETTE = ['#ec7b74', '#f0a45c', '#e6b455', '#5ac57f', '#4fb8c9', '#6f9bf0', '#b18be8', '#e07cb8', '#9aa4ad'] as const;

export const FIELD_LABELS: Readonly<Record<keyof RoleForm, string>> = {
  name: 'название',
  color: 'цвет',
  style: 'стиль',
  colorSecondary: 'второй цвет',
  permissions: 'разрешения',
  hoist: 'показывать отдельно',
  mentionable: 'упоминание',
};

export function formOfRole(role: CustomRole): RoleForm {
  const style = стильРоли(role.styleSaved ?? role.style);
  return {
    name: role.name,
    color: role.color,
    style,
    colorSecondary: нуженВторойЦвет(style) ? (role.colorSecondary ?? null) : null,
    permissions: role.permissions,
    hoist: role.hoist ?? false,
    mentionable: role.mentionable ?? false,
  };
}

/** The draft as it is compared and sent: the name trimmed, no second colour unless the style needs it. */
export const cleanForm = (form: RoleForm): RoleForm => ({ ...form, name: form.name.trim(), colorSecondary: нуженВторойЦвет(form.style) ? form.colorSecondary : null });

/** The role as the server holds it: the editable fields of its snapshot over the record. */
export const serverCopy = (role: CustomRole, expected: RoleSnapshot): CustomRole => ({ ...role, styleSaved: expected.style, colorSecondary: expected.colorSecondary });

export interface SwitchState {
  on: boolean;
  disabled: boolean;
  note: string | null;
  waiting: string | null;
}

const WEBHOOKS_WAITING = 'Заработает вместе с платформой ботов и вебхуками. Сейчас она выключена.';

/** One permission switch of the draft for a manager who may grant `grant`. */
export function switchState(key: PermName, draft: number, grant: number, bots: boolean): SwitchState {
  const bit = PERM[key];
  const held = can(grant, bit);
  const adminRole = key !== 'ADMIN' && can(draft, PERM.ADMIN);
  const byDefault = can(DEFAULT_PERMISSIONS, bit) && key !== 'ADMIN';
  const waiting = key === 'MANAGE_WEBHOOKS' && !bots ? WEBHOOKS_WAITING : (ЖДУТ_ВОЗМОЖНОСТИ[key] ?? null);
  const note = waiting
    ? waiting
    : !held
      ? 'У вас самих нет этого права, поэтому его нельзя выдать'
      : adminRole
        ? 'Входит в «Администратор»'
        : byDefault
          ? can(CHANNEL_PERMISSIONS, bit)
            ? 'Есть у всех участников. Запретить можно только в отдельном канале — «Права канала»'
            : 'Есть у всех участников сервера и снимается только вместе с участием'
          : null;
  return { on: adminRole || byDefault || can(draft, bit), disabled: !held || adminRole || byDefault || waiting !== null, note, waiting };
}

export const flipBit = (draft: number, key: PermName): number => (maskAny(draft, PERM[key]) ? maskWithout(draft, PERM[key]) : maskOr(draft, PERM[key]));

/** How many of a group's items pass for the draft. */
export const groupCount = (items: readonly { key: PermName }[], draft: number): number =>
  can(draft, PERM.ADMIN) ? items.length : items.filter((item) => can(maskOr(draft, DEFAULT_PERMISSIONS), PERM[item.key])).length;

export const permsTabLabel = (draft: number): string => `${can(draft, PERM.ADMIN) ? 'все' : maskCount(maskAnd(draft, ALL_PERMISSIONS))} из ${maskCount(ALL_PERMISSIONS)}`;

/** The groups whose items match the query, empty groups dropped. */
export function filteredGroups(query: string) {
  const needle = query.trim().toLocaleLowerCase('ru-RU');
  return PERM_GROUPS.map((group) => ({ ...group, items: group.items.filter((item) => !needle || item.label.toLocaleLowerCase('ru-RU').includes(needle) || item.desc.toLocaleLowerCase('ru-RU').includes(needle)) })).filter((group) => group.items.length > 0);
}

// The manager's changed bits win; all other bits follow the server.
const permissionsMerger: Merger = (base, draft, server) => {
  const changed = maskXor(base as number, draft as number);
  return { value: maskOr(maskWithout(server as number, changed), maskAnd(draft as number, changed)), both: false };
};

/** The draft carried onto a newer server form, with the notice that tells the result. */
export function rebaseRole(base: RoleForm, draft: RoleForm, server: RoleForm, prefix: string): { draft: RoleForm; notice: string } {
  const { draft: next, both } = rebaseDraft({ ...base }, { ...cleanForm(draft) }, { ...server }, { permissions: permissionsMerger });
  const head = `${prefix}: «${server.name}», прав — ${maskCount(maskAnd(server.permissions, ALL_PERMISSIONS))}.`;
  const tail =
    both.length > 0
      ? ` Ваши правки перенесены на эту версию; оба изменили: ${both.map((key) => FIELD_LABELS[key as keyof RoleForm]).join(', ')} — стоит ваше значение. Проверьте и сохраните.`
      : ' Ваши правки перенесены на эту версию, чужие изменения остальных полей сохранены. Проверьте и сохраните.';
  return { draft: next as unknown as RoleForm, notice: head + tail };
}

/** The labels of a mask's bits as the server listing shows them. */
export function permissionsText(mask: number): string {
  if (mask === 0) return 'Нет';
  const labels = PERM_GROUPS.flatMap((group) => group.items).filter((item) => permNames(mask).includes(item.key)).map((item) => item.label);
  const unknown = maskWithout(mask, ALL_PERMISSIONS) !== 0 ? '. Есть разрешения, неизвестные этой версии приложения.' : '';
  return (labels.length > 0 ? labels.join(', ') : 'Неизвестны этой версии приложения') + unknown;
}

/** The order after moving one role a step; null when it cannot move. */
export function movedOrder(order: readonly string[], id: string, step: -1 | 1): string[] | null {
  const from = order.indexOf(id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= order.length) return null;
  const next = order.filter((item) => item !== id);
  next.splice(to, 0, id);
  return next;
}

/** The note under the preview, or null when the style reads well. */
export function contrastNote(style: string, color: string | null, second: string | null): { level: 'стоп' | 'совет'; text: string } | null {
  const worst = худшийКонтрастСтиля(style, color, second);
  if (worst >= 4.5) return null;
  const subject = стильРоли(style) === 'градиент' ? 'Худший из двух концов' : 'Контраст';
  const shown = worst.toFixed(1);
  return worst < 3
    ? { level: 'стоп', text: `${subject} ${shown} — на нашем фоне имя пропадёт. Такой цвет не сохранится.` }
    : { level: 'совет', text: `${subject} ${shown} при норме 4.5 — имя будет читаться хуже обычного.` };
}
