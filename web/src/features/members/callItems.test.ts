// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ME, setupFrameStore, stubVoice } from '../../store/core/mediaStubForTests';
import { useApp } from '../../store/core/useApp';
import type { DmSummary } from '../../shared/wire/people';
import { callItems } from './callItems';

const VERA = '76561198000000003';
const conversation = (id: string, type: 'dm' | 'group', people: string[]) => ({ id, type, name: null, icon: null, members: people.map((steamId64) => ({ steamId64, name: steamId64 })) }) as unknown as DmSummary;
const opening = { current: () => true };
const vera = { steamId64: VERA, name: 'Вера' };
const shown = () => callItems(vera, useApp.getState(), opening, undefined, 1000).map((item) => [item.label, item.disabled ?? false, item.hint ?? null]);

describe('call items of the person menu', () => {
  setupFrameStore(() => ({ dms: [conversation('dm1', 'dm', [ME, VERA]), conversation('gr1', 'group', [ME, VERA, '76561198000000004'])] }));

  it('offers a call, warning that the current one ends; none with the person of the current one-to-one call', () => {
    expect(shown()).toEqual([['Начать звонок', false, null]]);
    const voice = stubVoice({ channelId: 'room', connected: true, kind: 'channel' });
    expect(shown()).toEqual([['Начать звонок', false, 'Вы выйдете из текущего звонка']]);
    voice.call = { ...voice.call, channelId: 'dm1', kind: 'dm' };
    expect(shown()).toEqual([]);
  });

  it('in a group call rings a member who is not in it, unless already ringing or there', () => {
    stubVoice({ channelId: 'gr1', connected: true, kind: 'dm' });
    expect(shown()[0]).toEqual(['Позвонить в разговор', false, null]);
    useApp.setState({ звоним: { gr1: { [VERA]: { до: 5000 } } } });
    expect(shown()[0]).toEqual(['Позвонить в разговор', true, 'Уже звоним']);
    useApp.setState({ voiceStates: { gr1: [{ id: VERA, name: 'Вера' }] } as never });
    expect(shown().map(([label]) => label)).toEqual(['Начать звонок']);
  });

  it('is unavailable for the reason messages are', () => {
    expect(callItems(vera, useApp.getState(), opening, 'Вы заблокировали этого человека')[0]).toMatchObject({ disabled: true, hint: 'Вы заблокировали этого человека' });
  });
});
