// The console's tabs in their order, which of them an operator sees, and the badge a counter gives.
export type TabId =
  | 'overview' | 'users' | 'versions' | 'looks' | 'voice' | 'guilds' | 'bots' | 'limits' | 'pricing'
  | 'runtime' | 'reports' | 'standing' | 'support' | 'mod' | 'emoji' | 'stickers' | 'audit';

export type AttentionKey = 'reports' | 'appeals' | 'support';

export interface ConsoleTab {
  id: TabId;
  label: string;
  attention?: AttentionKey;
}

export const CONSOLE_TABS: readonly ConsoleTab[] = [
  { id: 'overview', label: 'Обзор' },
  { id: 'users', label: 'Пользователи' },
  { id: 'versions', label: 'Версии' },
  { id: 'looks', label: 'Украшения' },
  { id: 'voice', label: 'Голос' },
  { id: 'guilds', label: 'Серверы' },
  { id: 'bots', label: 'Боты' },
  { id: 'limits', label: 'Ограничения' },
  { id: 'pricing', label: 'Подписка и цены' },
  { id: 'runtime', label: 'Защита и нагрузка' },
  { id: 'reports', label: 'Жалобы', attention: 'reports' },
  { id: 'standing', label: 'Репутация', attention: 'appeals' },
  { id: 'support', label: 'Поддержка', attention: 'support' },
  { id: 'mod', label: 'Модерация' },
  { id: 'emoji', label: 'Эмодзи' },
  { id: 'stickers', label: 'Стикеры' },
  { id: 'audit', label: 'Журнал' },
];

/** The tabs an operator sees: "Боты" only with the bot platform on for them. */
export const visibleTabs = (bots: boolean): ConsoleTab[] => CONSOLE_TABS.filter((tab) => bots || tab.id !== 'bots');

/** A counter's badge: nothing for 0, the number up to 99, then "99+". */
export const attentionBadge = (count: number): string | null => (count <= 0 ? null : count > 99 ? '99+' : String(count));
