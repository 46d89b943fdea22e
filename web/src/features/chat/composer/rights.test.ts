import { describe, expect, it } from 'vitest';
import type { AppState } from '../../../store';
import { composerRights } from './rights';

const HOUR = 3600 * 1000;
const dmState = { dms: [{ id: 'dm1', type: 'dm' }], view: 'dm' } as unknown as AppState;
const endedAgo = (hours: number) => new Date(Date.now() - hours * HOUR).toISOString();

describe('the composer limits of a subscriber', () => {
  it.each([
    ['with no end', null, 7000, null],
    ['71 h past the end, in grace', endedAgo(71), 7000, null],
    ['73 h past the end', endedAgo(73), 4000, 7000],
  ])('%s', (_case, levelUntil, limit, subscriptionLimit) => {
    const rights = composerRights(dmState, 'dm1', { id: '76561198000000001', level: 'подписка', levelUntil }, false);
    expect([rights.limit, rights.subscriptionLimit]).toEqual([limit, subscriptionLimit]);
  });
});
