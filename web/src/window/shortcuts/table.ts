// Every keyboard shortcut of the page. The window's key handler, the shortcuts window, the buttons'
// `aria-keyshortcuts` and the menus' key hints all read this one table.
import { STORAGE_KEYS } from '../../shared/storageKeys';
export interface Combo {
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  code: string;
  appOnly?: boolean;
}

export type Scope = 'page' | 'any-field' | 'composer';
export type Group = 'Переходы' | 'Сообщения' | 'Звонки' | 'Приложение';
export type Owner = 'composer' | 'typing' | 'voice';

export interface ShortcutEntry {
  id: string;
  group: Group;
  label: string;
  combos: readonly Combo[];
  scope: Scope;
  repeat?: boolean;
  owner?: Owner;
  first?: boolean;
  stored?: string;
  keysText?: string;
  webNative?: boolean;
}

export const GROUPS: readonly Group[] = ['Переходы', 'Сообщения', 'Звонки', 'Приложение'];

const ctrl = (code: string, more: Omit<Combo, 'code' | 'ctrl'> = {}): Combo => ({ ctrl: true, code, ...more });
const alt = (code: string, more: Omit<Combo, 'code' | 'alt'> = {}): Combo => ({ alt: true, code, ...more });
const app = { appOnly: true } as const;

export const SHORTCUTS: readonly ShortcutEntry[] = [
  { id: 'quick-switcher', group: 'Переходы', label: 'Найти сервер, канал или человека', combos: [ctrl('KeyK'), ctrl('KeyT', app)], scope: 'page' },
  { id: 'channel-prev', group: 'Переходы', label: 'Канал выше', combos: [alt('ArrowUp')], scope: 'any-field', repeat: true },
  { id: 'channel-next', group: 'Переходы', label: 'Канал ниже', combos: [alt('ArrowDown')], scope: 'any-field', repeat: true },
  { id: 'unread-prev', group: 'Переходы', label: 'Непрочитанный канал выше', combos: [alt('ArrowUp', { shift: true })], scope: 'any-field', repeat: true },
  { id: 'unread-next', group: 'Переходы', label: 'Непрочитанный канал ниже', combos: [alt('ArrowDown', { shift: true })], scope: 'any-field', repeat: true },
  { id: 'mention-prev', group: 'Переходы', label: 'Канал с упоминанием выше', combos: [ctrl('ArrowUp', { alt: true, shift: true })], scope: 'any-field', repeat: true },
  { id: 'mention-next', group: 'Переходы', label: 'Канал с упоминанием ниже', combos: [ctrl('ArrowDown', { alt: true, shift: true })], scope: 'any-field', repeat: true },
  { id: 'guild-prev', group: 'Переходы', label: 'Сервер выше', combos: [ctrl('ArrowUp', { alt: true })], scope: 'any-field', repeat: true },
  { id: 'guild-next', group: 'Переходы', label: 'Сервер ниже', combos: [ctrl('ArrowDown', { alt: true })], scope: 'any-field', repeat: true },
  { id: 'last-place', group: 'Переходы', label: 'Вернуться на прошлый сервер или в личку', combos: [ctrl('ArrowRight', { alt: true })], scope: 'any-field' },
  { id: 'history-back', group: 'Переходы', label: 'Назад', combos: [alt('ArrowLeft')], scope: 'page' },
  { id: 'history-forward', group: 'Переходы', label: 'Вперёд', combos: [alt('ArrowRight')], scope: 'page' },
  { id: 'current-call', group: 'Переходы', label: 'К текущему звонку', combos: [ctrl('KeyV', { alt: true, shift: true })], scope: 'any-field' },
  { id: 'region-next', group: 'Переходы', label: 'Следующая область окна', combos: [{ code: 'F6' }], scope: 'any-field' },
  { id: 'region-prev', group: 'Переходы', label: 'Предыдущая область окна', combos: [{ shift: true, code: 'F6' }], scope: 'any-field' },
  { id: 'mark-channel-read', group: 'Сообщения', label: 'Пометить канал прочитанным', combos: [{ code: 'Escape' }], scope: 'composer' },
  { id: 'mark-guild-read', group: 'Сообщения', label: 'Пометить сервер прочитанным', combos: [{ shift: true, code: 'Escape' }], scope: 'composer' },
  { id: 'oldest-unread', group: 'Сообщения', label: 'К первому непрочитанному', combos: [{ shift: true, code: 'PageUp' }], scope: 'composer' },
  { id: 'scroll-up', group: 'Сообщения', label: 'Листать ленту вверх', combos: [{ code: 'PageUp' }], scope: 'composer', repeat: true },
  { id: 'scroll-down', group: 'Сообщения', label: 'Листать ленту вниз', combos: [{ code: 'PageDown' }], scope: 'composer', repeat: true },
  { id: 'type-anywhere', group: 'Сообщения', label: 'Начать писать сообщение', combos: [], scope: 'page', owner: 'typing', keysText: 'любая буква' },
  { id: 'edit-last', group: 'Сообщения', label: 'Изменить своё последнее сообщение (в пустом поле)', combos: [{ code: 'ArrowUp' }], scope: 'composer', owner: 'composer' },
  { id: 'bold', group: 'Сообщения', label: 'Жирный', combos: [ctrl('KeyB')], scope: 'composer', owner: 'composer' },
  { id: 'italic', group: 'Сообщения', label: 'Курсив', combos: [ctrl('KeyI')], scope: 'composer', owner: 'composer' },
  { id: 'emoji', group: 'Сообщения', label: 'Смайлики', combos: [ctrl('KeyE')], scope: 'any-field' },
  { id: 'sticker', group: 'Сообщения', label: 'Стикеры', combos: [ctrl('KeyS')], scope: 'any-field' },
  { id: 'gif', group: 'Сообщения', label: 'GIF', combos: [ctrl('KeyG')], scope: 'any-field' },
  { id: 'new-group', group: 'Сообщения', label: 'Новое сообщение или группа', combos: [ctrl('KeyT', { shift: true, ...app })], scope: 'any-field' },
  { id: 'upload', group: 'Сообщения', label: 'Прикрепить файл', combos: [ctrl('KeyU', { shift: true })], scope: 'any-field' },
  { id: 'pins', group: 'Сообщения', label: 'Закреплённые', combos: [ctrl('KeyP')], scope: 'any-field' },
  { id: 'search', group: 'Сообщения', label: 'Поиск', combos: [ctrl('KeyF')], scope: 'any-field' },
  { id: 'members', group: 'Сообщения', label: 'Показать или скрыть участников', combos: [ctrl('KeyU')], scope: 'any-field' },
  { id: 'mute', group: 'Звонки', label: 'Выключить или включить микрофон', combos: [ctrl('KeyM', { shift: true })], scope: 'any-field', owner: 'voice', stored: STORAGE_KEYS.muteKey },
  { id: 'deafen', group: 'Звонки', label: 'Выключить или включить звук', combos: [ctrl('KeyD', { shift: true })], scope: 'any-field', owner: 'voice', stored: STORAGE_KEYS.deafenKey },
  { id: 'answer-call', group: 'Звонки', label: 'Принять входящий звонок', combos: [ctrl('Enter')], scope: 'any-field' },
  { id: 'decline-call', group: 'Звонки', label: 'Отклонить входящий звонок', combos: [{ code: 'Escape' }], scope: 'any-field', first: true },
  { id: 'start-call', group: 'Звонки', label: 'Позвонить в личке или группе', combos: [ctrl('Quote')], scope: 'any-field' },
  { id: 'soundboard', group: 'Звонки', label: 'Открыть или закрыть звуковую панель (в разговоре)', combos: [ctrl('Backquote')], scope: 'any-field' },
  { id: 'shortcuts', group: 'Приложение', label: 'Все сочетания клавиш', combos: [ctrl('Slash')], scope: 'any-field' },
  { id: 'new-server', group: 'Приложение', label: 'Создать сервер', combos: [ctrl('KeyN', { shift: true, ...app })], scope: 'any-field' },
  { id: 'zoom-in', group: 'Приложение', label: 'Крупнее', combos: [ctrl('Equal', app)], scope: 'any-field', webNative: true },
  { id: 'zoom-out', group: 'Приложение', label: 'Мельче', combos: [ctrl('Minus', app)], scope: 'any-field', webNative: true },
  { id: 'zoom-reset', group: 'Приложение', label: 'Обычный масштаб', combos: [ctrl('Digit0', app)], scope: 'any-field', webNative: true },
];

export const shortcutById = (id: string): ShortcutEntry | undefined => SHORTCUTS.find((entry) => entry.id === id);
