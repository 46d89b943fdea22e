// The rows of the text menu for a field, a selection or a link.
import type { SpellVerdict } from './spellcheck';
import { composerFieldOf } from './composerFields';
import type { MenuItem } from './menuItem';

export interface FieldState {
  поле: HTMLInputElement | HTMLTextAreaElement;
  начало: number;
  конец: number;
  есть: boolean;
  слово: { текст: string; начало: number; конец: number } | null;
  отменить: boolean;
  повторить: boolean;
  толькоЧтение: boolean;
  пароль: boolean;
  пусто: boolean;
  /** The browser itself changed the selection between the press and the menu. */
  выделилДвижок?: boolean;
}

export interface TextMenuRequest {
  x: number;
  y: number;
  якорь?: { left: number; top: number; width: number; height: number } | null;
  касание: boolean;
  поле: FieldState | null;
  выделено: string | null;
  ссылка: { адрес: string } | null;
  номер: number;
}

export interface Environment {
  mac: boolean;
  windows: boolean;
  shell: boolean;
  spellOn: boolean;
  cut(field: FieldState): void;
  copy(text: string | FieldState): void;
  paste(field: FieldState): void;
  selectAll(field: FieldState): void;
  undo(field: FieldState): void;
  redo(field: FieldState): void;
  replaceWord(field: FieldState, variant: string): void;
  addWord(word: string, field: FieldState): void;
  toggleSpelling(): void;
  openLink(address: string, newTab: boolean): void;
  /** The system's share sheet, where the device has one. */
  share: ((address: string) => void) | null;
}

const MAX_SUGGESTIONS = 5;

function spellingRows(field: FieldState, spell: SpellVerdict | null, environment: Environment): MenuItem[] {
  const word = field.слово;
  if (!word || !spell?.есть || !spell.ошибка) return [];
  const variants = spell.варианты.slice(0, MAX_SUGGESTIONS).map<MenuItem>((variant) => ({
    label: variant,
    ariaLabel: `${variant} — вариант исправления для «${word.текст}»`,
    onClick: () => environment.replaceWord(field, variant),
  }));
  return [...(variants.length > 0 ? variants : [{ label: 'Нет вариантов', disabled: true }]), { label: 'Добавить в словарь', onClick: () => environment.addWord(word.текст, field) }];
}

export function пунктыМенюТекста(request: TextMenuRequest, spell: SpellVerdict | null, environment: Environment): MenuItem[] {
  const key = (letter: string, shift = false) => `${environment.mac ? '⌘' : 'Ctrl'}+${shift ? 'Shift+' : ''}${letter}`;
  const field = request.поле;
  if (field) {
    const composer = composerFieldOf(field.поле);
    const emoji = composer?.emojiButton?.() ?? null;
    const groups: MenuItem[][] = [
      spellingRows(field, spell, environment),
      emoji && !emoji.disabled && emoji.getAttribute('aria-expanded') !== 'true' ? [{ label: 'Эмодзи', trailing: composer?.emojiKeys, onClick: () => emoji.click() }] : [],
      [
        { label: 'Отменить', trailing: key('Z'), disabled: field.толькоЧтение || !field.отменить, onClick: () => environment.undo(field) },
        { label: 'Повторить', trailing: environment.windows ? key('Y') : key('Z', true), disabled: field.толькоЧтение || !field.повторить, onClick: () => environment.redo(field) },
      ],
      [
        { label: 'Вырезать', trailing: key('X'), disabled: field.толькоЧтение || field.пароль || !field.есть, onClick: () => environment.cut(field) },
        { label: 'Копировать', trailing: key('C'), disabled: field.пароль || !field.есть, onClick: () => environment.copy(field) },
        { label: 'Вставить', trailing: key('V'), disabled: field.толькоЧтение, onClick: () => environment.paste(field) },
      ],
      [{ label: 'Выделить всё', trailing: key('A'), disabled: field.пусто, onClick: () => environment.selectAll(field) }],
      composer?.formatting?.length && field.поле instanceof HTMLTextAreaElement
        ? [
            {
              label: 'Форматирование',
              ...(field.есть ? {} : { disabled: true, hint: 'Выделите текст' }),
              submenu: composer.formatting.map((kind) => ({ label: kind.label, trailing: kind.keys, onClick: kind.apply })),
            },
          ]
        : [],
    ];
    const checkable = !field.толькоЧтение && !field.пароль && field.поле.spellcheck !== false && (field.поле instanceof HTMLTextAreaElement || ['text', 'search'].includes(field.поле.type));
    if (checkable) {
      const browserPicked = !environment.shell && !environment.mac && field.выделилДвижок === true;
      groups.push([
        { label: 'Проверка орфографии', checked: environment.spellOn, onClick: () => environment.toggleSpelling() },
        ...(browserPicked ? [{ label: 'Варианты исправления', hint: 'Shift + правая кнопка — меню браузера', disabled: true }] : []),
      ]);
    }
    return groups.filter((group) => group.length > 0).flatMap((group, index) => group.map((item, at) => (index > 0 && at === 0 ? { ...item, sep: true } : item)));
  }
  if (request.ссылка) {
    const address = request.ссылка.адрес;
    if (address.startsWith('mailto:')) {
      return [
        { label: 'Написать письмо', onClick: () => environment.openLink(address, false) },
        { label: 'Скопировать адрес почты', onClick: () => environment.copy(address.slice('mailto:'.length)) },
      ];
    }
    const sameOrigin = (() => {
      try {
        return new URL(address, location.href).origin === location.origin;
      } catch {
        return false;
      }
    })();
    return [
      { label: 'Открыть ссылку', onClick: () => environment.openLink(address, false) },
      ...(!environment.shell && sameOrigin ? [{ label: 'Открыть в новой вкладке', onClick: () => environment.openLink(address, true) }] : []),
      { label: 'Скопировать ссылку', onClick: () => environment.copy(address) },
      ...(request.касание && environment.share ? [{ label: 'Поделиться', onClick: () => environment.share?.(address) }] : []),
    ];
  }
  if (request.выделено) return [{ label: 'Копировать', trailing: key('C'), onClick: () => environment.copy(request.выделено ?? '') }];
  return [];
}

export const menuLabel = (request: TextMenuRequest): string => (request.поле ? 'Правка текста' : request.ссылка ? 'Действия со ссылкой' : 'Действия с текстом');
