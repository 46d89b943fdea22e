import { describe, expect, it } from 'vitest';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';
import { cropOf } from './EditStagedDialog';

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

  it('a crop is the dragged rectangle as fractions, none when it is a mere click', () => {
    expect(cropOf({ x: 150, y: 100 }, { x: 50, y: 0 }, 200, 200)).toEqual({ x: 0.25, y: 0, w: 0.5, h: 0.5 });
    expect(cropOf({ x: 10, y: 10 }, { x: 11, y: 11 }, 200, 200)).toBeNull();
    expect(cropOf({ x: -20, y: 0 }, { x: 400, y: 100 }, 200, 200)).toEqual({ x: 0, y: 0, w: 1, h: 0.5 });
  });
});
