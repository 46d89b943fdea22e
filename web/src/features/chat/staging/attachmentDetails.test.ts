import { describe, expect, it } from 'vitest';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';

describe('attachment details', () => {
  it('a name keeps its extension and fits 200 characters with it', () => {
    expect(fitFileName('a'.repeat(196), 'old.pdf')).toBe(`${'a'.repeat(196)}.pdf`);
    expect(fitFileName('a'.repeat(197), 'old.pdf')).toBeNull();
    expect(fitFileName('  ', 'old.pdf')).toBe('файл.pdf');
    expect(splitName('.bashrc')).toEqual(['.bashrc', '']);
  });

  it('descriptions lose control characters', () => {
    expect(cleanDescription(' кот\u0007 на\u009f крыше ')).toBe('кот на крыше');
  });
});
