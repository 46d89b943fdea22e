import { describe, expect, it } from 'vitest';
import { cleanWebhookName, nextWebhookName, webhookDisplayName } from './webhookNames';

describe('webhook names', () => {
  it.each([
    [['Капитан Хук', 'Капитан Хук 3'], 'Капитан Хук 2'],
    [[], 'Капитан Хук'],
    [['Сборки'], 'Капитан Хук'],
    [['Капитан Хук', 'Капитан\u200B Хук 2'], 'Капитан Хук 3'],
  ])('beside %j the next default is %s', (used, next) => expect(nextWebhookName(used)).toBe(next));

  it.each([
    ['Поддержка', 'Капитан Хук'],
    ['  Поддержка  ', 'Капитан Хук'],
    ['Новости QUORIN', 'Капитан Хук'],
    ['ｑｕｏｖａｌ бот', 'Капитан Хук'],
    ['\u200B\u2028', 'Капитан Хук'],
    ['Сборки   ночью', 'Сборки ночью'],
    ['Служба поддержки', 'Служба поддержки'],
  ])('%j shows as %j', (name, shown) => expect(webhookDisplayName(name)).toBe(shown));

  it('drops control and format characters', () => expect(cleanWebhookName('Мо\u0007ни\u202Eтор')).toBe('Монитор'));
});
