import { describe, expect, it } from 'vitest';
import { readJoinForm } from '../../shared/wire/guildJoin';
import { applicationBody, formErrors, MISSING_ANSWER, MISSING_RULES, RULES_FIELD, toggleChoice } from './applicationForm';

const form = {
  guildId: 'g1', name: 'Кино', icon: null, mode: 'apply' as const, rules: ['Будьте вежливы'], request: null, member: false as const,
  questions: [
    { id: 'games', kind: 'choice' as const, prompt: 'Во что играете?', required: true, multi: true, choices: ['a', 'b', 'c', 'd'] },
    { id: 'about', kind: 'short' as const, prompt: 'О себе', required: false },
  ],
};

describe('the application form', () => {
  it('reads one answer as the application outside the server and as membership inside, and nothing else', () => {
    expect(readJoinForm(form)).toEqual({ member: false, form });
    expect(readJoinForm({ guildId: 'g1', name: 'Кино', icon: null, member: true, rulesPending: true, onboarding: [] })).toEqual({ member: true, guildId: 'g1', name: 'Кино', icon: null });
    expect(readJoinForm({ ...form, member: undefined })).toBeNull();
    expect(readJoinForm({ ...form, member: true, name: undefined })).toBeNull();
  });

  it('asks for the rules and every required answer, and sends only what was answered with choices ascending', () => {
    expect(formErrors(form, false, { about: '  ' })).toEqual({ [RULES_FIELD]: MISSING_RULES, games: MISSING_ANSWER });
    expect(formErrors(form, true, { games: [2] })).toEqual({});
    const chosen = toggleChoice(toggleChoice([], 3, true), 1, true);
    expect(applicationBody(form, true, { games: [3, 1], about: ' ' }, 'AbCd1234')).toEqual({ answers: { games: [1, 3] }, acceptRules: true, code: 'AbCd1234' });
    expect([chosen, toggleChoice(chosen, 3, true), toggleChoice(chosen, 2, false)]).toEqual([[1, 3], [1], [2]]);
  });

});
