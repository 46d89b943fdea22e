// The committed search index of the user settings window equals a fresh harvest of its pages.
import { readFile } from 'node:fs/promises';
import { describe, expect, it } from 'vitest';
// @ts-expect-error the harvest tool is plain JavaScript
import { harvestIndex, INDEX_FILE } from '../../tools/settings-index/harvest.mjs';

describe('the user settings index', () => {
  it('equals a fresh harvest (node tools/settings-index/harvest.mjs writes it again)', async () => {
    const fresh = (await harvestIndex()) as string;
    expect(fresh).toBe(await readFile(INDEX_FILE as string, 'utf8'));
  }, 240_000);
});
