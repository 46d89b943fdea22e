// What the integrations tab counts and says of an installed bot.
import { can, PERM, PERM_BITS } from '../../../shared/permissionBits';
import { склонение } from '../../../shared/text';

export const BOTS_PER_GUILD = 50;

/** The rights a bot's mask grants, ADMIN itself not counted (a mask with ADMIN grants every other). */
export const rightsCount = (mask: number): number => PERM_BITS.filter((name) => name !== 'ADMIN' && can(mask, PERM[name])).length;

export const rightsText = (mask: number): string => {
  const n = rightsCount(mask);
  return `${n} ${склонение(n, ['право', 'права', 'прав'])}`;
};
export const channelsText = (n: number): string => `${n} ${склонение(n, ['канал', 'канала', 'каналов'])}`;
export const webhooksText = (n: number): string => `${n} ${склонение(n, ['вебхук', 'вебхука', 'вебхуков'])}`;
export const serversText = (n: number): string => (n > 0 ? `На ${n} ${склонение(n, ['сервере', 'серверах', 'серверах'])}` : 'Новый');

const DAY = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });
export const dayText = (value: string): string => (Number.isFinite(Date.parse(value)) ? DAY.format(new Date(value)).replace(/\s*г\.$/u, '') : '');
