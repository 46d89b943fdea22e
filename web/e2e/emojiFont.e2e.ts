import { describe, expect, it } from 'vitest';
import { useHarness } from './harness';

const h = useHarness();

describe('emoji', () => {
  it('are drawn in colour with the page’s own fonts, not as empty boxes', async () => {
    const page = await h.context.newPage();
    await page.goto(`${h.service.origin}/login`);
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.documentElement).fontFamily)).toContain('Quorin Emoji');
    const coloured = await page.evaluate(async () => {
      await document.fonts.ready;
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const context = canvas.getContext('2d');
      if (!context) return -1;
      context.font = `48px ${getComputedStyle(document.documentElement).fontFamily}`;
      context.textBaseline = 'top';
      context.fillStyle = '#000';
      context.fillText('😀', 4, 4);
      const { data } = context.getImageData(0, 0, 64, 64);
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 200 && Math.max(data[i], data[i + 1], data[i + 2]) - Math.min(data[i], data[i + 1], data[i + 2]) > 80) count += 1;
      return count;
    });
    // A missing font draws a black outline box: no coloured pixel at all.
    expect(coloured).toBeGreaterThan(200);
    await page.close();
  });
});
