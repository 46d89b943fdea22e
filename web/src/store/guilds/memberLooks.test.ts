import { beforeEach, describe, expect, it } from 'vitest';
import { useMemberLooks } from './memberLooks';

const look = (identityVersion: number, revision: number, text: string | null) => ({
  guildId: 'g1',
  identityVersion,
  revision,
  config: text === null ? null : { text, icon: null, color: '#112233' },
});

beforeEach(() => useMemberLooks.getState().reset());

describe('member looks', () => {
  it.each([
    { name: 'an older revision of the same identity keeps the newer config', offers: [look(1, 5, 'НОВ'), look(1, 3, 'СТАР')], text: 'НОВ', revision: 5 },
    { name: 'a newer revision replaces the config', offers: [look(1, 3, 'СТАР'), look(1, 5, 'НОВ')], text: 'НОВ', revision: 5 },
    { name: 'a new identity version drops the old look', offers: [look(1, 9, 'СТАР'), look(2, 1, 'НОВ')], text: 'НОВ', revision: 1 },
  ])('$name', ({ offers, text, revision }) => {
    for (const offer of offers) expect(useMemberLooks.getState().принять(offer)).toBe(true);
    expect(useMemberLooks.getState().виды.g1).toMatchObject({ revision, config: { text } });
  });

  it.each([
    { name: 'a text over 16 characters', value: look(1, 1, 'x'.repeat(17)) },
    { name: 'a revision of 0', value: look(1, 0, 'А') },
    { name: 'the plain font named', value: { ...look(1, 1, 'А'), config: { text: 'А', icon: null, font: 'обычный' } } },
    { name: 'a colour without "#"', value: { ...look(1, 1, 'А'), config: { text: 'А', icon: null, color: '112233' } } },
  ])('refuses $name', ({ value }) => {
    expect(useMemberLooks.getState().принять(value)).toBe(false);
    expect(useMemberLooks.getState().виды).toEqual({});
  });

  it('a removed tag (null config) is kept as a look', () => {
    useMemberLooks.getState().принять(look(1, 2, null));
    expect(useMemberLooks.getState().виды.g1.config).toBeNull();
  });
});
