import { describe, expect, it } from 'vitest';
import type { OverlayFeedCard } from '../../services/desktop/overlayCardFeed';
import { OVERLAY_DEFAULTS, type OverlaySettings } from '../../services/desktop/overlaySettings';
import { buildOverlayPush, type CallMember, type SnapshotInput } from './overlaySnapshot';

const member = (userId: string, speaking: boolean, name = userId): CallMember => ({ userId, name, speaking, muted: false, deafened: false, self: false });
const card = (id: string, kind: 'dm' | 'call', at: number): OverlayFeedCard => ({ id, kind, channel: 'd1', at, author: 'Вика', authorId: '7', avatar: null, place: 'Личные', text: 'привет' });

function input(settings: Partial<OverlaySettings> = {}, extra: Partial<SnapshotInput> = {}): SnapshotInput {
  return {
    session: [1700000000000.5, 42],
    seq: 3,
    owner: '76561198000000001',
    settings: { ...OVERLAY_DEFAULTS, ...settings },
    theme: 'ash',
    watch: ['cs2.exe', 'cs2.exe', 'dota2.exe'],
    call: {
      channelId: '912',
      channel: 'Гостиная',
      reconnecting: false,
      selfMuted: true,
      selfDeafened: false,
      members: [member('a', false), member('b', true), member('c', false), member('d', true), member('e', true), member('f', true), member('g', true)],
    },
    cards: [card('call:d1', 'call', 1000), card('m1', 'dm', 1000), card('m0', 'dm', -9000)],
    count: 140,
    now: 2000,
    ...extra,
  };
}

describe('the overlay snapshot', () => {
  it('is switched off without the overlay or without someone signed in, and then carries nothing of the user', () => {
    for (const push of [buildOverlayPush(input({ enabled: false })), buildOverlayPush(input({}, { owner: null }))]) {
      expect(push).toMatchObject({ enabled: false, settings: { owner: null, watch: [] }, voice: null, deck: [] });
    }
  });

  it('shows at most four speakers in the capsule at its own corner, the rest counted as hidden', () => {
    const push = buildOverlayPush(input({ onlySpeaking: true, islandAt: 'tr', voiceCorner: 'lm' }));
    expect(push.settings).toEqual({
      owner: '76561198000000001',
      watch: ['cs2.exe', 'dota2.exe'],
      display: { onlySpeaking: true, opacity: 0.78, voiceCorner: 'tr', toastCorner: 'bc', theme: 'ash' },
      maxRows: 0,
    });
    expect(push.voice?.members.map((m) => m.userId)).toEqual(['b', 'd', 'e', 'f']);
    expect(push.voice).toMatchObject({ channelId: '912', link: 'ok', hidden: 3, selfState: 'muted' });
  });

  it('lists speakers first in list mode up to the row limit', () => {
    const push = buildOverlayPush(input({ onlySpeaking: false, maxRows: 6, voiceCorner: 'rm' }));
    expect(push.settings.maxRows).toBe(6);
    expect(push.settings.display.voiceCorner).toBe('rm');
    expect(push.voice?.members.map((m) => m.userId)).toEqual(['b', 'd', 'e', 'f', 'g', 'a']);
    expect(push.voice?.hidden).toBe(1);
  });

  it('sends each card with the time it has left, the call first, without spent cards or filtered messages', () => {
    const cases: [Partial<OverlaySettings>, [string, number][]][] = [
      [{}, [['call:d1', 24000], ['m1', 5000]]],
      [{ messages: 'off' }, [['call:d1', 24000]]],
      [{ quiet: true }, [['call:d1', 24000]]],
    ];
    for (const [settings, expected] of cases) {
      const deck = buildOverlayPush(input(settings)).deck;
      expect(deck.map((c) => [c.id, c.remainingMs])).toEqual(expected);
    }
    expect(buildOverlayPush(input()).deck[1]).toEqual({ remainingMs: 5000, id: 'm1', kind: 'dm', author: 'Вика', authorId: '7', place: 'Личные', text: 'привет', avatar: null });
  });

  it('keeps within the limits the host checks: names cut at a whole letter, unusable members left out, the count stops at 99', () => {
    const long = 'я'.repeat(300);
    const push = buildOverlayPush(input({}, { call: { channelId: '912', channel: long, reconnecting: true, selfMuted: true, selfDeafened: true, members: [member('b', true, `${long}😀`), member('x'.repeat(129), true)] } }));
    const bytes = (text: string) => new TextEncoder().encode(text).length;
    expect(bytes(push.voice!.channel)).toBe(384);
    expect(push.voice!.members.map((m) => m.userId)).toEqual(['b']);
    expect(bytes(push.voice!.members[0].name)).toBeLessThanOrEqual(384);
    expect(push.voice).toMatchObject({ link: 'lost', selfState: 'deafened' });
    expect(push.count).toBe(99);
  });
});
