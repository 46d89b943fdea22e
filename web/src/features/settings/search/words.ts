// Word forms and everyday synonyms of the settings search.
export const SYNONYM_GROUPS: readonly (readonly string[])[] = [
  ['звук', 'громкость', 'аудио', 'динамики'],
  ['микрофон', 'микро', 'мик', 'голос'],
  ['наушники', 'гарнитура', 'колонки', 'вывод'],
  ['камера', 'вебка', 'вебкамера', 'видео'],
  ['тема', 'оформление', 'цвет', 'цвета'],
  ['шрифт', 'текст', 'буквы'],
  ['ник', 'никнейм', 'имя', 'псевдоним'],
  ['аватар', 'аватарка', 'ава', 'аватара'],
  ['почта', 'email', 'емейл', 'мейл', 'mail'],
  ['уведомления', 'оповещения', 'пуш', 'push', 'уведомление'],
  ['заглушить', 'мьют', 'mute', 'выключить'],
  ['рация', 'ptt', 'зажать'],
  ['шумодав', 'шумоподавление', 'шум'],
  ['эхо', 'эхоподавление'],
  ['выйти', 'выход', 'разлогиниться'],
  ['блокировка', 'заблокировать', 'заблокированные', 'бан'],
  ['игнор', 'игнорировать', 'игнорируемые', 'ignore'],
  ['клавиши', 'хоткеи', 'бинды', 'сочетания', 'кнопки'],
  ['масштаб', 'зум', 'увеличение', 'размер'],
  ['приватность', 'конфиденциальность', 'скрыть', 'невидимка'],
  ['пароль', 'пасс'],
  ['анимация', 'движение', 'анимации'],
  ['сессии', 'сеансы', 'устройства'],
];

const SHORT_ENDINGS = new Set(['а', 'у', 'е', 'ы', 'и', 'ю', 'я', 'м', 'ом', 'ой', 'ей', 'ов', 'ам', 'ах', 'ами']);

/** Whether `word` is a form of the stem: the stem's letters but the last, and at most two more. */
export function isWordForm(word: string, stem: string): boolean {
  if (stem.length < 4) return false;
  if (word.startsWith(stem)) return true;
  if (word.length > stem.length + 2) return false;
  let shared = 0;
  while (shared < word.length && shared < stem.length && word[shared] === stem[shared]) shared += 1;
  return shared >= stem.length - 1;
}

// Every way a query word joins a group keeps the first letter of one of its words.
const GROUPS_BY_LETTER = new Map<string, (readonly string[])[]>();
for (const group of SYNONYM_GROUPS) {
  for (const letter of new Set(group.map((word) => word[0]!))) GROUPS_BY_LETTER.set(letter, [...(GROUPS_BY_LETTER.get(letter) ?? []), group]);
}

/** The other words of every group the query word belongs to. */
export function synonymsOf(query: string): Set<string> {
  const found = new Set<string>();
  for (const group of GROUPS_BY_LETTER.get(query[0] ?? '') ?? []) {
    const member = group.some((word) => word === query || (query.length >= 3 && word.startsWith(query)) || isWordForm(query, word));
    if (member) for (const word of group) found.add(word);
  }
  found.delete(query);
  return found;
}

/** The cost of a dictionary word standing for a synonym: 2 for itself, 3 for a form, else null. */
export function synonymCost(word: string, synonym: string): number | null {
  if (word === synonym) return 2;
  if (synonym.length < 4) return word.startsWith(synonym) && SHORT_ENDINGS.has(word.slice(synonym.length)) ? 3 : null;
  return isWordForm(word, synonym) ? 3 : null;
}
