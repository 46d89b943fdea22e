// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readWelcome, toggleOption, unanswered, type WelcomeQuestion } from './welcomeForm';

const single: WelcomeQuestion = { id: 'q1', prompt: 'Во что играете?', multi: false, required: true, options: [{ id: 'a', label: 'А' }, { id: 'b', label: 'Б' }] };
const multi: WelcomeQuestion = { ...single, id: 'q2', multi: true, required: false };
const form = { guildId: 'g1', name: 'Кино', icon: null, member: true, rulesPending: false, rules: ['Без спама'], onboarding: [] };

describe('the welcome form', () => {
  it.each([
    ['accepted rules and no questions', form, 'nothing'],
    ['an answer without member', { ...form, member: false, rulesPending: true }, 'nothing'],
    ['pending rules', { ...form, rulesPending: true }, { name: 'Кино', icon: null, rules: ['Без спама'], questions: [] }],
    ['questions only', { ...form, onboarding: [single] }, { name: 'Кино', icon: null, rules: [], questions: [single] }],
    ['an unreadable answer', { name: 'Кино' }, null],
  ])('%s', (_, body, expected) => expect(readWelcome(body)).toEqual(expected));

  it('a single-choice question: a second option replaces the first, the chosen one again clears it', () => {
    const first = toggleOption({}, single, 'a');
    const second = toggleOption(first, single, 'b');
    expect([first.q1, second.q1, toggleOption(second, single, 'b').q1]).toEqual([['a'], ['b'], []]);
    expect(toggleOption(toggleOption({}, multi, 'a'), multi, 'b').q2).toEqual(['a', 'b']);
  });

  it('names the required questions left unanswered', () => {
    expect(unanswered([single, multi], { q1: [] })).toEqual(['q1']);
    expect(unanswered([single, multi], { q1: ['a'] })).toEqual([]);
  });
});
