import { beforeEach, describe, expect, it } from 'vitest';
import { DM_FALLBACK_TEXT, forget, notice, reconcile, resetCount, revoke, syncCall, useOverlayCardFeed } from './overlayCardFeed';

const dm = (id: string, channel = 'd1', text = 'привет') => ({ id, channel, at: 1, author: 'Вика', authorId: '7', avatar: null, place: 'Личные', text });
const ids = () => useOverlayCardFeed.getState().cards.map((card) => card.id);

beforeEach(() => useOverlayCardFeed.setState({ cards: [], count: 0 }));

describe('the overlay card feed', () => {
  it('keeps three cards, the ring first and the newest messages after it', () => {
    for (const id of ['m1', 'm2', 'm3']) notice(dm(id), true);
    syncCall({ channelId: 'd9', author: 'Даша', authorId: '8', avatar: null, at: 5 });
    notice(dm('m4'), true);
    expect(ids()).toEqual(['call:d9', 'm4', 'm3']);
    syncCall(null);
    expect(ids()).toEqual(['m4', 'm3']);
  });

  it('cuts long texts by letters and gives an empty message its fallback', () => {
    notice({ ...dm('m1', 'd1', '😀'.repeat(300)), author: 'Я'.repeat(100) }, true);
    notice(dm('m2', 'd1', '   '), true);
    const [empty, long] = useOverlayCardFeed.getState().cards;
    expect(empty.text).toBe(DM_FALLBACK_TEXT);
    expect(Array.from(long.text)).toHaveLength(280);
    expect(Array.from(long.author)).toHaveLength(96);
  });

  it('forgets, revokes and reconciles message cards, leaving the ring unless asked', () => {
    syncCall({ channelId: 'd1', author: 'Даша', authorId: '8', avatar: null, at: 5 });
    notice(dm('m1', 'd1'), true);
    notice(dm('m2', 'd2'), true);
    forget(['m2', 'call:d1']);
    expect(ids()).toEqual(['call:d1', 'm1']);
    revoke(['d1']);
    expect(ids()).toEqual(['call:d1']);
    notice(dm('m3', 'd3'), true);
    reconcile({ shown: (card) => card.id !== 'm3' });
    expect(ids()).toEqual(['call:d1']);
    revoke(['d1'], true);
    expect(ids()).toEqual([]);
  });

  it('counts only what arrives without the focus, up to 99, until the focus returns', () => {
    notice(dm('m0'), true);
    for (let i = 0; i < 120; i += 1) notice(dm(`m${i}`), false);
    expect(useOverlayCardFeed.getState().count).toBe(99);
    resetCount();
    expect(useOverlayCardFeed.getState().count).toBe(0);
  });
});
