// A person's display name in the case a phrase needs («переписки с Верой Лунной», «Написать Вере
// Лунной», «Сервер Алисы»). Only a name that reads as a Russian first name, with or without a
// surname, whose gender shows, is declined; a nickname, a Latin name or an unsure one stays as typed.
import petrovich from 'petrovich';

export type NameCase = 'genitive' | 'dative' | 'instrumental';
type Gender = 'male' | 'female' | 'androgynous';

const WORD = /^[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?$/;
// Men's names and short forms that end like women's.
const MEN_IN_A = new Set(['Никита', 'Илья', 'Кузьма', 'Фома', 'Лука', 'Савва', 'Данила', 'Гаврила', 'Добрыня', 'Миша', 'Паша', 'Дима', 'Коля', 'Ваня', 'Петя', 'Вася', 'Лёша', 'Алёша', 'Серёжа', 'Гоша', 'Тима', 'Сеня', 'Вова', 'Гена', 'Толя', 'Юра', 'Боря', 'Костя', 'Стёпа', 'Федя', 'Лёва', 'Жора', 'Яша', 'Гриша', 'Рома', 'Витя', 'Илюша']);
// Short forms used for both.
const EITHER = new Set(['Саша', 'Женя', 'Валя', 'Шура', 'Слава', 'Сима']);
const WOMEN_IN_SOFT_SIGN = new Set(['Любовь', 'Нинель', 'Адель', 'Ассоль', 'Рашель']);

function firstNameGender(name: string): Gender | null {
  if (EITHER.has(name)) return 'androgynous';
  if (MEN_IN_A.has(name)) return 'male';
  if (/[ая]$/.test(name)) return 'female';
  if (name.endsWith('ь')) return WOMEN_IN_SOFT_SIGN.has(name) ? 'female' : null;
  return /[бвгджзклмнпрстфхцчшщй]$/.test(name) ? 'male' : null;
}

function surnameGender(name: string): 'male' | 'female' | null {
  if (/(?:ая|ова|ева|ёва|ина|ына)$/.test(name)) return 'female';
  if (/(?:ов|ев|ёв|ин|ын|ий|ый|ой)$/.test(name)) return 'male';
  return null;
}

export function nameIn(name: string, grammaticalCase: NameCase): string {
  const words = name.trim().split(' ');
  if (words.length > 2 || !words.every((word) => WORD.test(word))) return name;
  const [first, last] = words as [string, string | undefined];
  const byFirst = firstNameGender(first);
  const byLast = last === undefined ? null : surnameGender(last);
  if (byLast !== null && byFirst !== null && byFirst !== 'androgynous' && byLast !== byFirst) return name;
  const gender = byLast ?? byFirst;
  // A surname whose gender does not show is declined differently for men and women.
  if (gender === null || (last !== undefined && gender === 'androgynous')) return name;
  const declined = [petrovich[gender].first[grammaticalCase](first)];
  if (last !== undefined) declined.push(petrovich[gender].last[grammaticalCase](last));
  return declined.join(' ');
}
