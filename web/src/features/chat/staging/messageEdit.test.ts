// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { maySave } from '../composer/InlineEditor';
import { attachmentsDiffer } from './MessageAttachmentEditor';

const file = (name: string, extra: Record<string, unknown> = {}) => ({ url: `/uploads/${name}`, name, ...extra });

describe('saving an edited message', () => {
  it.each([
    ['the same list', [file('a')], [file('a', { clientAttachmentId: 'x' })], false],
    ['one fewer', [file('a')], [file('a'), file('b')], true],
    ['a new name', [file('a', { name: 'c' })], [file('a')], true],
    ['a description', [file('a', { description: 'кот' })], [file('a')], true],
    ['a spoiler', [file('a', { spoiler: true })], [file('a')], true],
  ])('%s differs: %s', (_, now, before, differs) => {
    expect(attachmentsDiffer(now, before)).toBe(differs);
  });

  it.each([
    ['changed text', 'новый', 'старый', undefined, true],
    ['the same text', 'старый ', 'старый', undefined, false],
    ['empty text without attachments', ' ', 'старый', undefined, false],
    ['empty text with attachments left', '', 'старый', { now: [file('a')], before: [file('a')], busy: false }, true],
    ['only the attachments changed', 'текст', 'текст', { now: [file('a')], before: [file('a'), file('b')], busy: false }, true],
    ['while an upload runs', 'новый', 'старый', { now: [file('a')], before: [file('a')], busy: true }, false],
    ['nothing left at all', '', 'старый', { now: [], before: [file('a')], busy: false }, false],
  ])('%s may be saved: %s', (_, text, original, attachments, allowed) => {
    expect(maySave(text, original, attachments)).toBe(allowed);
  });
});
