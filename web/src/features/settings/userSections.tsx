// The sections of the user's settings window: their groups, labels, search words and page heads,
// which of them a device lists, and where an opening request lands.
import {
  Bell,
  CreditCard,
  Code,
  DeviceMobile,
  Eye,
  GameController,
  Keyboard,
  MusicNotes,
  Palette,
  PersonSimple,
  PlayCircle,
  ShieldCheck,
  Sparkle,
  SpeakerHigh,
  Stack,
  UserCircle,
} from '@phosphor-icons/react';
import type { SettingsNavGroup, SettingsNavItem, SettingsPageHead } from './frame/navigation';

export const USER_SECTIONS = ['account', 'sessions', 'developers', 'privacy', 'standing', 'notif', 'subscription', 'perks', 'devices', 'player', 'look', 'a11y', 'keys', 'overlay', 'games', 'music'] as const;
export type UserSection = (typeof USER_SECTIONS)[number];

type Item = SettingsNavItem & { id: UserSection };
const item = (id: UserSection, label: string, icon: SettingsNavItem['icon'], hints: readonly string[], parent?: UserSection): Item => ({ id, label, icon, hints, ...(parent ? { parent } : {}) });

export const SUBSCRIPTION_LABEL = 'Подписка QUORIN';

export const USER_GROUPS: readonly { group: string; items: readonly Item[] }[] = [
  {
    group: '',
    items: [
      item('account', 'Учётная запись', <UserCircle size={20} />, ['пароль', 'почта', 'email', '2фа', 'двухфакторная', 'вход']),
      item('sessions', 'Активные сеансы', <DeviceMobile size={20} />, ['сеансы', 'сессии', 'выйти везде', 'телефон'], 'account'),
      item('developers', 'Разработчикам', <Code size={20} />, ['бот', 'приложения', 'токен', 'API', 'интеграции', 'разработчик']),
      item('privacy', 'Приватность', <Eye size={20} />, ['невидимка', 'активность', 'блокировка', 'кто видит профиль']),
      item('standing', 'Репутация учётной записи', <ShieldCheck size={20} />, ['нарушения', 'ограничения', 'предупреждение', 'обжаловать', 'почему нельзя', 'бан', 'жалоба'], 'account'),
      item('notif', 'Уведомления', <Bell size={20} />, ['звуки', 'everyone', 'упоминания', 'заглушённые']),
    ],
  },
  {
    group: 'Подписка и оплата',
    items: [
      item('subscription', SUBSCRIPTION_LABEL, <CreditCard size={20} />, ['подписка', 'оплата', 'купить', 'тариф']),
      item('perks', 'Оформление', <Sparkle size={20} />, ['рамки', 'подложка', 'фон профиля', 'эффект профиля', 'стиль ника', 'анимация оформления', 'плашка', 'украшения']),
    ],
  },
  {
    group: 'Взаимодействие',
    items: [
      item('devices', 'Голос и видео', <SpeakerHigh size={20} />, ['звук', 'динамики', 'микрофон', 'наушники', 'громкость', 'проверка микрофона', 'камера', 'вебка', 'видео', 'веб-камера', 'шумодав', 'шумоподавление', 'эхо', 'гейт', 'усиление', 'rnnoise', 'рация', 'ptt', 'push to talk', 'звуки']),
      item('player', 'Плеер в чате', <PlayCircle size={20} />, ['плеер', 'мини-плеер', 'музыка', 'видео', 'аудио', 'приглушать', 'громкость', 'окно видео']),
      item('look', 'Внешний вид', <Palette size={20} />, ['шрифт', 'размер', 'плотность', 'лента', 'компактно', 'просторно']),
      item('a11y', 'Специальные возможности', <PersonSimple size={20} />, ['движение', 'анимация', 'доступность', 'контраст', 'подчёркивать', 'мигание']),
      item('keys', 'Горячие клавиши', <Keyboard size={20} />, ['клавиша', 'мьют', 'заглушить', 'сочетание']),
    ],
  },
  {
    group: 'Игры',
    items: [
      item('overlay', 'Оверлей в играх', <Stack size={20} />, ['голос', 'сообщения', 'плашки']),
      item('games', 'Игровая активность', <GameController size={20} />, []),
      item('music', 'Музыка', <MusicNotes size={20} />, ['плеер', 'песня', 'трек', 'предпросмотр', 'vorla', 'ворла', 'подключить']),
    ],
  },
];

export const PAGE_HEADS: Readonly<Record<Exclude<UserSection, 'subscription'>, { title: string; lead: string }>> = {
  account: { title: 'Учётная запись', lead: 'Чем вы входите: имя, почта, пароль и второй фактор.' },
  sessions: { title: 'Активные сеансы', lead: 'Где ещё открыт ваш аккаунт. Незнакомую строку можно закрыть одним нажатием.' },
  developers: { title: 'Разработчикам', lead: 'Приложения, токены и доступ ботов к серверам.' },
  privacy: { title: 'Приватность', lead: 'Что о вас видно остальным, пока вы в сети.' },
  standing: { title: 'Репутация учётной записи', lead: 'Что сейчас с учётной записью, за что и когда пройдёт.' },
  notif: { title: 'Уведомления', lead: 'Когда приложению позволено вас отвлекать.' },
  perks: { title: 'Оформление', lead: 'Где показывать ваши рамки, подложки и фоны, когда им двигаться — и видеть ли оформление других.' },
  devices: { title: 'Голос и видео', lead: 'Микрофон, динамик и камера, как вас слышно и какими звуками приложение отвечает на ваши действия.' },
  player: { title: 'Плеер в чате', lead: 'Музыка и видео из сообщений: играть ли дальше в другом чате, как показывать мини-плеер и что делать во время разговора.' },
  look: { title: 'Внешний вид', lead: 'Каким вы видите чат: размер текста и воздух между сообщениями.' },
  a11y: { title: 'Специальные возможности', lead: 'Настройки для тех, кому мешает движение или трудно различить цвет.' },
  keys: { title: 'Горячие клавиши', lead: 'Выключить микрофон и звук, не сворачивая игру.' },
  overlay: { title: 'Оверлей в играх', lead: 'Голос и уведомления поверх игры.' },
  games: { title: 'Игровая активность', lead: 'Что друзья видят рядом с вашим именем, когда вы играете.' },
  music: { title: 'Музыка', lead: 'Название, исполнитель и обложка из выбранного медиаплеера — только в этом окне.' },
};

const itemOf = (id: string) => USER_GROUPS.flatMap((group) => group.items).find((entry) => entry.id === id);

/** The head of a page: its title, its lead for screen readers, and the way back from a sub-page. */
export function pageHead(section: UserSection): SettingsPageHead {
  const known = section === 'subscription' ? { title: SUBSCRIPTION_LABEL } : PAGE_HEADS[section];
  const parent = itemOf(section)?.parent;
  return { ...known, leadHidden: true, ...(parent ? { parent: { id: parent, title: PAGE_HEADS[parent as keyof typeof PAGE_HEADS].title } } : {}) };
}

export const PROFILE_SECTIONS: ReadonlySet<string> = new Set(['profile', 'frames', 'nameplate']);
/** The voice page's headings that an opening may name instead of a section. */
export const VOICE_ANCHORS: Readonly<Record<string, string>> = { camera: 'Камера', audio: 'Расширенные', input: 'Голос' };

/** The page an opening request shows first. */
export function settingsSectionFor(section: string | null | undefined): string {
  if (!section || PROFILE_SECTIONS.has(section)) return 'account';
  return section in VOICE_ANCHORS ? 'devices' : section;
}

export interface GateFlags {
  shell: boolean;
  phone: boolean;
  overlay: boolean;
  bots: boolean;
}

export const sectionListed = (id: UserSection, flags: GateFlags): boolean =>
  id === 'overlay' ? flags.shell && flags.overlay : id === 'keys' ? !flags.phone : id === 'developers' ? flags.bots : true;

/** The groups a device lists; groups left empty are dropped. */
export function visibleGroups(flags: GateFlags): SettingsNavGroup[] {
  return USER_GROUPS.map((group) => ({ group: group.group, items: group.items.filter((entry) => sectionListed(entry.id, flags)) })).filter((group) => group.items.length > 0);
}

export const isUserSection = (id: string): id is UserSection => (USER_SECTIONS as readonly string[]).includes(id);
