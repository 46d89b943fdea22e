import { describe, expect, it, vi } from 'vitest';
import type { DmSummary } from '../../shared/wire/people';
import { dmCallActions, type DmCallInput } from './dmCallActions';

const ME = '76561198000000001';
const BORIS = '76561198000000002';
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null }) as DmSummary['members'][number];
const oneToOne = { id: 'dm1', type: 'dm', name: null, icon: null, members: [member(ME, 'Алиса'), member(BORIS, 'Борис')] } as DmSummary;
const group = { ...oneToOne, id: 'g1', type: 'group', name: 'Друзья' } as DmSummary;

function input(extra: Partial<DmCallInput> = {}): DmCallInput {
  return { dm: oneToOne, isGuildCall: false, me: ME, blocked: [], ringing: undefined, inCall: new Set([ME]), openInvite: vi.fn(), ringAgain: vi.fn(), ...extra };
}

describe('the call-again row', () => {
  it.each([
    ['a guild call', { isGuildCall: true }],
    ['an unknown conversation', { dm: undefined }],
  ])('is empty for %s', (_, extra) => {
    expect(dmCallActions(input(extra))).toEqual({});
  });

  it('invites into a group call', () => {
    const openInvite = vi.fn();
    const actions = dmCallActions(input({ dm: group, openInvite }));
    expect(actions.собеседник).toBeUndefined();
    expect(actions.строка?.label).toBe('Позвать в звонок');
    actions.строка?.onClick?.();
    expect(openInvite).toHaveBeenCalledOnce();
  });

  it('rings the other person again while they are away and nothing stands in the way', () => {
    const ringAgain = vi.fn();
    const actions = dmCallActions(input({ ringAgain }));
    expect(actions.собеседник?.steamId64).toBe(BORIS);
    expect(actions.почему).toBeUndefined();
    expect(actions.строка).toMatchObject({ label: 'Позвонить ещё раз', disabled: false });
    actions.строка?.onClick?.();
    expect(ringAgain).toHaveBeenCalledWith('dm1', BORIS);
  });

  it.each([
    ['the user blocked them', { blocked: [{ steamId64: BORIS }], ringing: { [BORIS]: { до: 1 } } }, 'Вы заблокировали этого человека'],
    ['they are being rung', { ringing: { [BORIS]: { до: 1 } } }, 'Уже звоним'],
  ])('is disabled with its reason when %s', (_, extra, reason) => {
    const actions = dmCallActions(input(extra));
    expect(actions.почему).toBe(reason);
    expect(actions.позвонить).toBeUndefined();
    expect(actions.строка).toMatchObject({ label: 'Позвонить ещё раз', disabled: true, hint: reason });
  });

  it('has no row once the other person is in the call', () => {
    const actions = dmCallActions(input({ inCall: new Set([ME, BORIS]) }));
    expect(actions.собеседник?.steamId64).toBe(BORIS);
    expect(actions.позвонить).toBeUndefined();
    expect(actions.строка).toBeUndefined();
  });
});
