import { describe, expect, it } from 'vitest';
import { placeTooltip } from './tooltipPlacement';

const viewport = { width: 800, height: 600 };
const tip = { width: 100, height: 30 };

describe('tooltip placement', () => {
  it.each([
    ['above by 10 px', { left: 350, top: 300, width: 100, height: 40 }, 'top', false, { side: 'top', box: { left: 350, top: 260, ...tip } }],
    ['the opposite side at the top edge', { left: 350, top: 10, width: 100, height: 40 }, 'top', false, { side: 'bottom', box: { left: 350, top: 60, ...tip } }],
    ['right of a rail button by 14 px', { left: 12, top: 100, width: 48, height: 48 }, 'right', true, { side: 'right', box: { left: 74, top: 109, ...tip } }],
    ['kept inside the viewport', { left: 760, top: 300, width: 30, height: 30 }, 'top', false, { side: 'top', box: { left: 692, top: 260, ...tip } }],
  ] as const)('%s', (_, anchor, side, rail, expected) => {
    expect(placeTooltip(anchor, tip, side, rail, viewport)).toEqual(expected);
  });

  it('avoids a side over an open menu, and stays hidden when every side is covered', () => {
    const anchor = { left: 350, top: 300, width: 100, height: 40 };
    expect(placeTooltip(anchor, tip, 'top', false, viewport, [{ left: 300, top: 200, width: 200, height: 95 }])?.side).toBe('bottom');
    expect(placeTooltip(anchor, tip, 'top', false, viewport, [{ left: 0, top: 0, width: 800, height: 600 }])).toBeNull();
  });
});
