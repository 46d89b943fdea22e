import { describe, expect, it } from 'vitest';
import { currentAnchor } from './anchors';
import { draftPatch, rebaseDraft } from './settingsDraft';

describe('draft patch', () => {
  it.each([
    ['an untouched field', { a: 1 }, { a: 1 }, { a: 2 }, {}, []],
    ['both changed it differently', { a: 1 }, { a: 2 }, { a: 3 }, { a: 2 }, ['a']],
    ['both changed it the same', { a: 1 }, { a: 2 }, { a: 2 }, { a: 2 }, []],
    ['NaN equals NaN', { a: NaN }, { a: NaN }, { a: 1 }, {}, []],
    ['0 differs from -0', { a: 0 }, { a: -0 }, { a: 0 }, { a: -0 }, []],
    ['a key only in the draft', {}, { b: 'x' }, {}, { b: 'x' }, []],
  ])('%s', (_, base, draft, server, patch, conflicts) => {
    expect(draftPatch(base, draft, server)).toEqual({ patch, conflicts });
  });
});

describe('rebasing a draft', () => {
  it.each([
    ['keeps a change the server also changed', { a: 2, b: 7 }, { a: 2, b: 5 }, ['b']],
    ['keeps a change the server left alone', { a: 2, b: 1 }, { a: 2, b: 5 }, []],
  ])('%s', (_, server, draft, both) => {
    expect(rebaseDraft({ a: 1, b: 1 }, { a: 1, b: 5 }, server)).toEqual({ draft, both });
  });

  it('a merger decides its key; draft-only keys stay; inputs are not changed', () => {
    const base = Object.freeze({ tags: 'a' });
    const draft = Object.freeze({ tags: 'a,b', note: 'мой' });
    const server = Object.freeze({ tags: 'a,c' });
    const merged = rebaseDraft(base, draft, server, { tags: (_base, mine, theirs) => ({ value: `${theirs},b`, both: mine !== theirs }) });
    expect(merged).toEqual({ draft: { tags: 'a,c,b', note: 'мой' }, both: ['tags'] });
  });
});

describe('the current anchor', () => {
  const tops = [0, 400, 800, 1200];
  it.each([
    ['no scroll range: the first', 0, 600, 600, 0],
    ['at the top: the first', 0, 2000, 500, 0],
    ['mid-way: the last heading above the top line', 650, 2000, 500, 1],
    ['at the bottom: the reading line reaches the end', 1500, 2000, 500, 3],
  ])('%s', (_, scrollTop, scrollHeight, clientHeight, index) => {
    expect(currentAnchor(tops, scrollTop, scrollHeight, clientHeight)).toBe(index);
  });
});
