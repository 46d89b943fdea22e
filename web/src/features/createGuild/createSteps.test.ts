// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { guildTemplate } from '../../shared/guildTemplates';
import { inviteCodeFrom, presetGuildName, templateCountLine } from './createSteps';

describe('creation dialog helpers', () => {
  it.each([
    ['abc123', 'abc123'],
    ['  abc123  ', 'abc123'],
    ['https://quoval.ru/invite/abc123/?utm=1#top', 'abc123'],
    ['https://quoval.ru/invite/abc123//', 'abc123'],
    ['quoval.ru/g/Xy-9?ref=a/b', 'Xy-9'],
  ])('the pasted %s joins with %s', (text, code) => expect(inviteCodeFrom(text)).toBe(code));

  it('presets the name from the user, cut to 64 characters', () => {
    expect(presetGuildName('Алиса')).toBe('Сервер Алисы');
    expect(presetGuildName('Alice')).toBe('Сервер Alice');
    expect(presetGuildName('я'.repeat(70))).toHaveLength(64);
  });

  it('counts a template with the plural of each kind', () => {
    expect(templateCountLine(guildTemplate('blank'))).toBe('1 текстовый · 1 голосовой');
    expect(templateCountLine(guildTemplate('club'))).toBe('5 текстовых · 2 голосовых');
  });
});
