// Formatting in the composer: the bar over a selection, its keys, one undo per format, and the
// markup mirror drawing the field's text glyph for glyph under the field.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { seededSignedIn, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');

const field = () => h.page.locator('[data-composer] textarea');
const bar = () => h.page.getByRole('toolbar', { name: 'Форматирование' });
const mirror = () => h.page.locator('[data-composer] .markup-mirror');
const mirrorText = async () => (await mirror().evaluate((node) => node.textContent ?? '')).replace(/\u200b$/, '');
const selected = () => field().evaluate((node: HTMLTextAreaElement) => node.value.slice(node.selectionStart, node.selectionEnd));

async function openGeneral() {
  await h.page.goto(`${h.service.origin}/channels/910000000000000001/912000000000000001`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await field().waitFor();
}

/** Selects the last `count` characters the way a person does, with Shift and the arrow keys. */
async function selectLast(count: number) {
  await field().press('End');
  for (let i = 0; i < count; i += 1) await field().press('Shift+ArrowLeft');
}

beforeEach(async () => {
  await seededSignedIn(h);
});

describe('formatting in the composer', () => {
  it('the bar formats a selection above it, the keys stack formats, one undo takes each back, and the mirror follows', async () => {
    await openGeneral();
    await field().click();
    await field().pressSequentially('привет мир');
    await selectLast(3);
    await bar().waitFor();
    const [barBox, fieldBox] = [await bar().boundingBox(), await field().boundingBox()];
    expect(barBox!.y + barBox!.height).toBeLessThanOrEqual(fieldBox!.y + 8);

    await bar().getByRole('button', { name: 'Жирный (Ctrl+B)' }).click();
    await expect.poll(() => field().inputValue()).toBe('привет **мир**');
    expect(await selected()).toBe('мир');
    expect(await h.page.evaluate(() => document.activeElement?.tagName)).toBe('TEXTAREA');
    await expect.poll(() => bar().getByRole('button', { name: 'Жирный (Ctrl+B)' }).getAttribute('aria-pressed')).toBe('true');

    await field().press('Control+i');
    expect(await field().inputValue()).toBe('привет ***мир***');
    expect(await mirrorText()).toBe('привет ***мир***');
    expect(await mirror().locator('.fmt-bold.fmt-italic').textContent()).toBe('мир');

    await field().press('Control+z');
    expect(await field().inputValue()).toBe('привет **мир**');
    await field().press('Control+z');
    expect(await field().inputValue()).toBe('привет мир');
    expect(await mirrorText()).toBe('привет мир');

    // Bold over a selection starting inside inline code takes in the whole code span.
    await field().fill('ab `code` cd');
    await field().evaluate((node: HTMLTextAreaElement) => {
      node.setSelectionRange(6, 12);
      node.dispatchEvent(new Event('select'));
    });
    await field().press('Control+b');
    expect(await field().inputValue()).toBe('ab **`code` cd**');
    expect(await mirror().locator('.fmt-bold.fmt-code').textContent()).toBe('code');

    await field().press('Control+a');
    await bar().getByRole('button', { name: 'Цитата' }).click();
    await expect.poll(() => field().inputValue()).toBe('> ab **`code` cd**');
    await field().press('Control+z');
    expect(await field().inputValue()).toBe('ab **`code` cd**');
  });

  it('the mirror lays out every glyph where the field has it, through styled runs, line wraps and scrolling', async () => {
    await openGeneral();
    const line = '**жирный** *курсив* `код` ||спойлер|| __подчёркнутый__ ~~зачёркнутый~~ > просто ';
    await field().fill(`${line.repeat(3)}\n> цитата\n${line.repeat(12)}`);
    await field().press('End');
    const gaps = await h.page.evaluate(() => {
      const layer = document.querySelector('[data-composer] .markup-mirror') as HTMLElement;
      // The same text without the markup classes stands for the field's own layout.
      const plain = layer.cloneNode() as HTMLElement;
      plain.textContent = layer.textContent;
      layer.parentElement!.append(plain);
      plain.scrollTop = layer.scrollTop;
      const ends = (node: HTMLElement) => {
        const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
        const rects: DOMRect[] = [];
        let offset = 0;
        for (let text = walker.nextNode(); text; text = walker.nextNode()) {
          const length = (text.textContent ?? '').length;
          for (let i = 0; i < length; i += 1) {
            if ((offset + i) % 7 !== 0) continue;
            const range = document.createRange();
            range.setStart(text, i);
            range.setEnd(text, i + 1);
            rects.push(range.getBoundingClientRect());
          }
          offset += length;
        }
        return rects;
      };
      const styled = ends(layer);
      const bare = ends(plain);
      plain.remove();
      const field = document.querySelector('[data-composer] textarea') as HTMLTextAreaElement;
      const box = field.getBoundingClientRect();
      const layerBox = layer.getBoundingClientRect();
      return {
        worst: Math.max(...styled.map((rect, i) => Math.max(Math.abs(rect.left - bare[i].left), Math.abs(rect.top - bare[i].top)))),
        scrolled: field.scrollTop,
        followed: layer.scrollTop,
        box: [box.left, box.top, field.clientWidth, field.clientHeight],
        layerBox: [layerBox.left, layerBox.top, layerBox.width, layerBox.height],
      };
    });
    expect(gaps.worst).toBeLessThan(0.5);
    expect(gaps.scrolled).toBeGreaterThan(0);
    expect(gaps.followed).toBe(gaps.scrolled);
    expect(gaps.layerBox).toEqual(gaps.box);
  });

  it.each([
    { name: 'wide', width: 1280, height: 800 },
    { name: 'narrow', width: 360, height: 740 },
  ])('the bar stays inside a $name window, in both themes', async ({ name, width, height }) => {
    await mkdir(SHOTS, { recursive: true });
    await h.page.setViewportSize({ width, height });
    await openGeneral();
    await field().fill('начало **жирное** и `код` ||тайна|| — в конце выделенное слово');
    await selectLast(5);
    await bar().waitFor();
    const box = (await bar().boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(8);
    expect(box.x + box.width).toBeLessThanOrEqual(width - 8);
    expect(box.y).toBeGreaterThanOrEqual(8);
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.waitForTimeout(200);
      await h.page.screenshot({ path: `${SHOTS}/formatting-${name}-${theme}.png` });
    }
  });
});
