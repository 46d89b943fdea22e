import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ME, setupRestStub } from '../../store/core/restStubForTests';
import { setApp } from '../../store/core/useApp';
import { useVoice } from '../../store/voice';
import { DmCallButton } from './DmCallButton';

setupRestStub();
afterEach(() => {
  cleanup();
  useVoice.setState({ channelId: null });
});

const BORIS = { steamId64: '76561198000000002', name: 'Борис', avatar: null };
const VERA = { steamId64: '76561198000000003', name: 'Вера', avatar: null };
const me = { steamId64: ME, name: 'Алиса', avatar: null };

describe("a conversation's call button on a phone", () => {
  it.each([
    ['nobody talks', 'dm', {}, null, 'Позвонить'],
    ['the partner talks', 'dm', { d1: [{ id: BORIS.steamId64, name: 'Борис' }] }, null, 'Присоединиться к разговору'],
    ['two talk in the group', 'group', { d1: [{ id: BORIS.steamId64, name: 'Борис' }, { id: VERA.steamId64, name: 'Вера' }] }, null, 'Присоединиться к разговору, в нём 2'],
    ['the user is in the call', 'dm', { d1: [{ id: ME, name: 'Алиса' }] }, 'd1', 'Завершить звонок'],
  ])('%s', (_, type, voiceStates, callId, label) => {
    setApp({ view: 'dm', currentDmId: 'd1', dms: [{ id: 'd1', type, members: type === 'group' ? [me, BORIS, VERA] : [me, BORIS] } as never], voiceStates: voiceStates as never });
    useVoice.setState({ channelId: callId });
    render(<DmCallButton />);
    expect(screen.getByRole('button').getAttribute('aria-label')).toBe(label);
  });
});
