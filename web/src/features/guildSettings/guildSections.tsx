// The pages of a server's settings window: groups, labels, search words and heads in rail order,
// which of them a member's mask opens, and the page an opening lands on.
import {
  Article,
  Gauge,
  IdentificationBadge,
  Tag,
  Smiley,
  Sticker,
  SpeakerHigh,
  Users,
  ShieldStar,
  Link,
  DoorOpen,
  Envelope,
  PuzzlePiece,
  WebhooksLogo,
  Robot,
  Prohibit,
  ListMagnifyingGlass,
} from '@phosphor-icons/react';
import type { ReactNode } from 'react';
import { can, PERM } from '../../shared/permissionBits';
import { можноВРаздел } from '../../shared/settingsSections';
import type { SettingsNavGroup, SettingsNavItem, SettingsPageHead } from '../settings';

export const GUILD_PAGES = [
  'overview', 'boosts', 'profile', 'tag', 'emoji', 'stickers', 'soundboard', 'members', 'roles', 'invites', 'access', 'requests',
  'integrations', 'webhooks', 'automod', 'bans', 'audit',
] as const;
export type GuildPage = (typeof GUILD_PAGES)[number];

interface PageRow {
  id: GuildPage;
  label: string;
  icon: ReactNode;
  hints: readonly string[];
  parent?: GuildPage;
}

const row = (id: GuildPage, label: string, icon: ReactNode, hints: readonly string[], parent?: GuildPage): PageRow => ({ id, label, icon, hints, ...(parent ? { parent } : {}) });

export const GUILD_GROUPS: readonly { group: string; items: readonly PageRow[] }[] = [
  {
    group: 'Сервер',
    items: [
      row('overview', 'Обзор', <Article size={20} />, ['общее', 'основное', 'переименовать сервер', 'иконка', 'логотип']),
      row('boosts', 'Бусты', <Gauge size={20} />, ['буст', 'уровень сервера', 'поддержка сервера', 'нитро']),
      row('profile', 'Профиль сервера', <IdentificationBadge size={20} />, ['описание сервера', 'черты', 'публичный профиль', 'цвет баннера', 'баннер сервера', 'фон приглашения', 'картинка сервера']),
      row('tag', 'Тег сервера', <Tag size={20} />, ['метка', 'значок тега', 'тег рядом с именем']),
    ],
  },
  {
    group: 'Реакции',
    items: [
      row('emoji', 'Эмодзи', <Smiley size={20} />, ['смайлы', 'смайлики', 'эмоции']),
      row('stickers', 'Стикеры', <Sticker size={20} />, ['стикер', 'наклейки', 'картинки']),
      row('soundboard', 'Звуковая панель', <SpeakerHigh size={20} />, ['звуки', 'саундборд', 'звук входа', 'панель звуков']),
    ],
  },
  {
    group: 'Люди',
    items: [
      row('members', 'Участники', <Users size={20} />, ['люди', 'кикнуть', 'выгнать', 'ник', 'никнейм']),
      row('roles', 'Роли', <ShieldStar size={20} />, ['права', 'доступ', 'разрешения', 'модератор', 'администратор', 'цвет ника']),
      row('invites', 'Приглашения', <Link size={20} />, ['ссылка', 'инвайт', 'пригласить', 'позвать']),
      row('access', 'Доступ', <DoorOpen size={20} />, ['вступление', 'вход', 'заявки', 'верификация', 'кто может писать']),
      row('requests', 'Заявки', <Envelope size={20} />, ['заявки', 'заявка на вступление', 'одобрить', 'отклонить', 'анкета']),
    ],
  },
  {
    group: 'Приложения',
    items: [
      row('integrations', 'Интеграции', <PuzzlePiece size={20} />, ['боты', 'бот', 'приложения', 'добавить бота', 'каталог ботов']),
      row('webhooks', 'Вебхуки', <WebhooksLogo size={20} />, ['вебхук', 'вебхуки', 'webhook', 'ссылка вебхука', 'создать вебхук', 'uptime kuma', 'grafana', 'github', 'мониторинг'], 'integrations'),
    ],
  },
  {
    group: 'Модерация',
    items: [
      row('automod', 'Автомодерация', <Robot size={20} />, ['автомод', 'спам', 'фильтр слов', 'запрещённые слова', 'упоминания', 'тайм-аут']),
      row('bans', 'Баны', <Prohibit size={20} />, ['бан', 'забанить', 'разбанить', 'блокировка', 'чёрный список']),
      row('audit', 'Журнал аудита', <ListMagnifyingGlass size={20} />, ['лог', 'логи', 'аудит', 'история', 'кто удалил', 'действия модераторов']),
    ],
  },
];

export const GUILD_PAGE_HEADS: Readonly<Record<GuildPage, { title: string; lead?: string } | null>> = {
  overview: { title: 'Обзор', lead: 'Имя, значок и то, куда падают служебные сообщения.' },
  boosts: { title: 'Бонусы буста' },
  profile: { title: 'Профиль сервера', lead: 'Описание, черты и публичность карточки сервера.' },
  tag: { title: 'Тег сервера' },
  emoji: { title: 'Эмодзи' },
  stickers: { title: 'Стикеры' },
  soundboard: { title: 'Звуковая панель' },
  members: { title: 'Участники', lead: 'Кто на сервере, когда пришёл и какие роли носит.' },
  roles: { title: 'Роли', lead: 'Используйте роли для создания групп с участниками сервера и настройки их прав.' },
  invites: { title: 'Приглашения', lead: 'Создайте ссылку-приглашение, по которой можно присоединиться к серверу, или пригласите друзей напрямую.' },
  access: { title: 'Доступ', lead: 'Как к серверу присоединяются: по приглашению, по заявке или из каталога.' },
  requests: { title: 'Заявки', lead: 'Кто просится на сервер и что ответил. Решение придёт заявителю уведомлением.' },
  integrations: { title: 'Интеграции', lead: 'Боты и вебхуки сервера: кто их добавил, что им разрешено. Новых ботов — из каталога или по ссылке.' },
  webhooks: { title: 'Вебхуки' },
  automod: { title: 'Автомодерация', lead: 'Фильтр слов, упоминания и действия защиты.' },
  bans: { title: 'Баны', lead: 'Кого сюда не пускают и за что.' },
  audit: null,
};

export interface GateFlags {
  bots: boolean;
}

/** Whether the member's mask opens a page. */
export function pageOpen(id: GuildPage, mask: number, flags: GateFlags): boolean {
  if (id === 'webhooks') return pageOpen('integrations', mask, flags) && can(mask, PERM.MANAGE_WEBHOOKS);
  if (id === 'integrations') return flags.bots && можноВРаздел(mask, 'integrations');
  return можноВРаздел(mask, id);
}

export interface Marks {
  requests: number;
  raidUntil: string | null;
  frozenEmoji: number;
  frozenStickers: number;
}

const alarmOf = (id: GuildPage, marks: Marks): string | undefined => {
  if (id === 'overview' && marks.raidUntil) return `Защита от набега до ${marks.raidUntil}. Снять — в «Кто может писать».`;
  if (id === 'emoji' && marks.frozenEmoji > 0) return `Заморожено эмодзи: ${marks.frozenEmoji}. Серверу не хватает бустов.`;
  if (id === 'stickers' && marks.frozenStickers > 0) return `Заморожено стикеров: ${marks.frozenStickers}. Серверу не хватает бустов.`;
  return undefined;
};

/** The rail a member sees; groups left without pages are dropped. */
export function visibleGuildGroups(mask: number, flags: GateFlags, marks: Marks): SettingsNavGroup[] {
  return GUILD_GROUPS.map((group) => ({
    group: group.group,
    items: group.items
      .filter((item) => pageOpen(item.id, mask, flags))
      .map((item): SettingsNavItem => {
        const alarm = alarmOf(item.id, marks);
        return { ...item, ...(item.id === 'requests' && marks.requests > 0 ? { badge: marks.requests } : {}), ...(alarm ? { тревога: alarm } : {}) };
      }),
  })).filter((group) => group.items.length > 0);
}

const HONOURED: readonly GuildPage[] = ['requests', 'tag', 'profile', 'boosts', 'soundboard', 'roles', 'invites', 'overview'];
const FALLBACK: readonly GuildPage[] = ['overview', 'profile', 'roles', 'emoji', 'bans', 'audit', 'requests', 'integrations'];

/** The page an opening shows first. */
export function firstGuildPage(requested: string | null | undefined, mask: number, flags: GateFlags): GuildPage {
  const asked = HONOURED.find((id) => id === requested);
  if (asked && pageOpen(asked, mask, flags)) return asked;
  return FALLBACK.find((id) => pageOpen(id, mask, flags)) ?? 'bans';
}

export const isGuildPage = (id: string): id is GuildPage => (GUILD_PAGES as readonly string[]).includes(id);

export function guildPageHead(id: GuildPage): SettingsPageHead | undefined {
  const head = GUILD_PAGE_HEADS[id];
  if (!head) return undefined;
  if (id === 'webhooks') return { ...head, leadHidden: true, parent: { id: 'integrations', title: 'Интеграции' } };
  return { ...head, leadHidden: true };
}
