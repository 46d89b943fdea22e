import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { AUTOMOD_TEXTS, automodFlags, createAutomodEditor } from './automodEditor';
import { formOfRules, parseForm, parseLines, readAutomodAnswer, type AutomodAnswer } from './automodForm';

const LIMITS = { words: 1000, allow: 100, length: 60, mentions: 50 };
const FP = 'a'.repeat(64);
const rules = (words: string[], expected: string | null = FP): AutomodAnswer => ({ words, allow: [], mentionLimit: null, timeoutSecs: null, limits: LIMITS, expected, ignored: { words: [], allow: [] } });
const answer = (status: number, body: unknown): RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status >= 400 ? (body as Record<string, unknown>) : null });

describe('the automod form', () => {
  it('parses "Кот", "кот" and " пёс" to Кот and пёс', () => {
    expect(parseLines('Кот\nкот\n пёс')).toEqual(['Кот', 'пёс']);
  });

  it.each(['59', '1e3', '604801', '-60', '6 0'])('refuses a timeout of %j', (text) => {
    const { errors } = parseForm({ words: '', allow: '', mentionLimit: '', timeoutSecs: text }, rules([]));
    expect(errors.timeoutSecs).toBe('Введите целое число от 60 до 604800.');
  });

  it('counts a list over its limit', () => {
    const { errors } = parseForm({ words: 'а\nб\nв', allow: '', mentionLimit: '', timeoutSecs: '' }, { ...rules([]), limits: { ...LIMITS, words: 2 } });
    expect(errors.words).toBe('Не больше 2 строк. Сейчас 3.');
  });

  it.each([
    ['no fingerprint with lines', { ...rules(['кот'], null) }],
    ['repeated lines', { ...rules(['кот', 'Кот']) }],
    ['an ignored line not in its list', { ...rules(['кот']), ignored: { words: ['пёс'], allow: [] } }],
    ['a line longer than the limit', { ...rules(['я'.repeat(61)]) }],
  ])('refuses an answer with %s', (_name, body) => {
    expect(readAutomodAnswer(body)).toBeNull();
  });
});

describe('the automod editor', () => {
  it('leaves a timed-out save unknown until the check finds the same rules', async () => {
    const request = vi
      .fn()
      .mockResolvedValueOnce(answer(200, rules(['кот'])))
      .mockResolvedValueOnce(answer(0, {}))
      .mockResolvedValueOnce(answer(200, rules(['кот', 'пёс'], 'b'.repeat(64))));
    const editor = createAutomodEditor('g1', request, () => true);
    await editor.load();
    editor.edit({ words: 'кот\nпёс' });
    expect(await editor.save()).toBe(false);
    expect(editor.getState()).toMatchObject({ unknown: true, refusal: AUTOMOD_TEXTS.unknown });
    expect(await editor.save()).toBe(false);
    expect(editor.getState().refusal).toBe(AUTOMOD_TEXTS.unknownRefusal);
    await editor.refresh('verify');
    expect(editor.getState()).toMatchObject({ unknown: false, message: AUTOMOD_TEXTS.same });
    expect(request).toHaveBeenCalledTimes(3);
    expect(JSON.parse(request.mock.calls[1][1].body)).toEqual({ words: 'кот\nпёс', allow: '', mentionLimit: null, timeoutSecs: null, expected: FP });
  });

  it('keeps one manager’s added line and another’s removed line after a conflict', async () => {
    const current = rules(['кот', 'ёж'], 'c'.repeat(64));
    const request = vi.fn().mockResolvedValueOnce(answer(200, rules(['кот', 'пёс']))).mockResolvedValueOnce(answer(409, { error: 'automod-conflict', current: { ...current, limits: undefined } }));
    const editor = createAutomodEditor('g1', request, () => true);
    await editor.load();
    editor.edit({ words: 'кот' });
    await editor.save();
    expect(editor.getState().form?.words.split('\n')).toEqual(['кот', 'ёж']);
    expect(editor.getState().message).toContain('Правила изменил другой управляющий. Ваши правки перенесены на эту версию, чужие изменения сохранены.');
    expect(editor.getState().server?.expected).toBe('c'.repeat(64));
  });

  it('takes a save as confirmed only when the answer holds the rules sent', async () => {
    const request = vi.fn().mockResolvedValueOnce(answer(200, rules([]))).mockResolvedValueOnce(answer(200, rules(['другое'])));
    const editor = createAutomodEditor('g1', request, () => true);
    await editor.load();
    editor.edit({ words: 'кот' });
    await editor.save();
    expect(editor.getState().unknown).toBe(true);
    expect(automodFlags(editor.getState()).dirty).toBe(true);
    expect(formOfRules(editor.getState().server as AutomodAnswer).words).toBe('');
  });
});
