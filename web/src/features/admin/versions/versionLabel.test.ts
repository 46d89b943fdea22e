import { describe, expect, it } from 'vitest';
import { clientVersionLabel } from './versionLabel';

const built = new Date(1733900000000).toLocaleString('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });

describe('a client version as the console names it', () => {
  it.each([
    ['2.4.1+1733900000000', `2.4.1 · ${built}`],
    ['2.4.1', '2.4.1'],
    ['+1733900000000', built],
    ['—+1733900000000', built],
    ['', 'без номера'],
    ['+0000000000001', 'версия неизвестна'],
    ['beta+0000000000001', 'beta'],
    ['2.4.1+17339', '2.4.1+17339'],
  ])('%j reads %j', (version, label) => {
    expect(clientVersionLabel(version)).toBe(label);
  });

  it('reads the build time as the eleventh of December 2024', () => {
    expect(built).toMatch(/^11 декабря/);
  });
});
