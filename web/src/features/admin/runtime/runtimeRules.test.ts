import { describe, expect, it } from 'vitest';
import { configChanges, consequenceNote } from './runtimeRules';
import { isSwitch, type RuntimeConfig } from './runtimeWire';

const CONFIG: RuntimeConfig = {
  canEdit: true,
  revision: 'a'.repeat(64),
  entries: [
    { key: 'voice.native', label: 'Звук', value: 1, codeValue: 1, min: 0, max: 1 },
    { key: 'trust.budget', label: 'Бюджет', value: 20, codeValue: 20, min: 1, max: 100 },
    { key: 'ratio', label: 'Доля', value: 0.5, codeValue: 0.5, min: 0, max: 1, integer: false },
  ],
};

describe('the configuration draft', () => {
  it('treats 0…1 with integer false as a number field, not a switch', () => {
    expect(CONFIG.entries.map(isSwitch)).toEqual([true, false, false]);
  });

  it.each([
    [{ 'trust.budget': '20' }, 0, false],
    [{ 'trust.budget': '30' }, 1, false],
    [{ 'trust.budget': '' }, 1, true],
    [{ 'trust.budget': '2.5' }, 1, true],
    [{ 'trust.budget': '101' }, 1, true],
    [{ ratio: '0.25' }, 1, false],
  ])('%j makes %i changes, invalid: %s', (draft, count, invalid) => {
    const result = configChanges(CONFIG, draft);
    expect([result.changes.length, result.invalid]).toEqual([count, invalid]);
  });

  it.each([
    ['runtime', ['voice.gatePass'], ''],
    ['runtime', ['voice.native', 'trust.budget'], 'Изменятся проверки новых действий. Уже выданные нарушения и абсолютные сроки действующих штрафов не пересчитываются. Звонки: действует со следующего входа, идущие звонки не рвутся.'],
    ['capabilities', ['capability.animatedAvatar'], 'Бесплатный доступ вступит в силу для всех аккаунтов и останется бесплатным. Состояние реализации функции не меняется.'],
    ['capabilities', [], ''],
  ] as const)('changing %s %j notes "%s"', (kind, keys, note) => expect(consequenceNote(kind, keys.map((key) => ({ key, value: 0 })))).toBe(note));
});
