import { describe, expect, it } from 'vitest';
import { nameIn } from './nameCase';

describe('a display name in the case a phrase needs', () => {
  it.each([
    ['Вера Лунная', 'instrumental', 'Верой Лунной'],
    ['Вера Лунная', 'dative', 'Вере Лунной'],
    ['Алиса', 'genitive', 'Алисы'],
    ['Борис Северный', 'instrumental', 'Борисом Северным'],
    ['Никита Смирнов', 'dative', 'Никите Смирнову'],
    ['Илья', 'genitive', 'Ильи'],
    ['Мария', 'dative', 'Марии'],
    ['Саша', 'dative', 'Саше'],
    ['Павел', 'dative', 'Павлу'],
    ['Лев', 'genitive', 'Льва'],
    ['Любовь', 'instrumental', 'Любовью'],
    ['Анна Иванова', 'genitive', 'Анны Ивановой'],
    ['  Алиса  ', 'genitive', 'Алисы'],
  ] as const)('%s, %s: «%s»', (name, grammaticalCase, declined) => {
    expect(nameIn(name, grammaticalCase)).toBe(declined);
  });

  it.each([
    ['Alice', 'латиница'],
    ['xXтеньXx', 'ник'],
    ['кот', 'со строчной'],
    ['Игорь', 'мягкий знак: пол не виден'],
    ['Саша Лунь', 'фамилия без видного пола'],
    ['Вера Смирнов', 'имя и фамилия спорят'],
    ['Анна Мария Иванова', 'три слова'],
    ['Рыцарь 42', 'с цифрами'],
    ['', 'пусто'],
  ])('%s (%s) stays as typed', (name) => {
    expect(nameIn(name, 'dative')).toBe(name);
  });
});
