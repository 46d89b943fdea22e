import { describe, expect, it } from 'vitest';
import type { DmSummary } from '../../shared/wire/people';
import type { VoiceUser } from '../../store';
import { friendActivity, type FriendActivityInput } from './friendActivity';

const VERA = '76561198000000003';
const user = (extra: Partial<VoiceUser> = {}) => ({ id: VERA, name: 'Вера', muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false, ...extra }) as VoiceUser;
const group = { id: 'g1', type: 'group', name: 'Походники', members: [] } as unknown as DmSummary;
const base: FriendActivityInput = { voiceStates: {}, voiceNames: { v1: 'Болталка' }, dms: [group], activity: undefined };
const labels = (input: Partial<FriendActivityInput>) => friendActivity(VERA, { ...base, ...input }).activities.map((entry) => entry.label);

describe("a friend's activity line", () => {
  it.each([
    ['nothing', {}, []],
    ['a server room with a stream and a camera', { voiceStates: { v1: [user({ sharing: true, cam: true })] } }, ['Болталка', 'Ведёт эфир', 'Включена камера']],
    ['a group call', { voiceStates: { g1: [user()] } }, ['В группе «Походники»']],
    ['a hidden private call', { activity: { voice: true, voiceKind: 'dm' } }, ['В личном звонке']],
    ['a hidden room', { activity: { voice: true } }, ['В голосовом канале']],
    ['a game, ignoring a broken one', { activity: { games: [{ appId: '1', name: 'Шахматы' }, { name: 'без номера' }] } }, ['Шахматы']],
  ])('%s', (_, input, expected) => {
    expect(labels(input as Partial<FriendActivityInput>)).toEqual(expected);
  });

  it('carries the custom status apart', () => {
    expect(friendActivity(VERA, { ...base, activity: { custom: { text: 'Учу японский', emoji: '📚' } } }).custom).toEqual({ text: 'Учу японский', emoji: '📚' });
  });
});
