import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { GuildDetail } from '../../shared/wire/guilds';
import { ME, setupFrameStore } from '../../store/core/mediaStubForTests';
import { useVoice, type Participant } from '../../store/voice';
import { voiceMemberMenu } from './voiceMemberMenu';

const VERA = '76561198000000003';
const vera = { id: VERA, name: 'Вера', avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false };
const guild = { id: 'g1', name: 'Клуб', icon: null, ownerId: ME, categories: [], channels: [{ id: 'room', guildId: 'g1', categoryId: null, type: 'voice', name: 'Гостиная', position: 0, topic: null }], members: [] } as GuildDetail;
const peer = (extra: Partial<Participant> = {}): Participant => ({ identity: VERA, speaking: false, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: false, ...extra });
const inCall = (channelId: string, participants: Participant[]) => useVoice.setState({ connected: true, kind: 'channel', channelId, participants, hiddenCams: [] });
const localLabels = (channelId = 'room') => voiceMemberMenu(vera, channelId, ME).items.slice(-2).map((item) => item.label);

describe('voice member menu', () => {
  setupFrameStore(() => ({ guild, voiceStates: { room: [vera] } as never }));

  it('offers the local items only inside the same call', () => {
    useVoice.setState({ connected: false, participants: [] });
    expect(voiceMemberMenu(vera, 'room', ME).footer).toBeNull();
    inCall('other', [peer()]);
    expect(voiceMemberMenu(vera, 'room', ME).items.map((item) => item.label)).not.toContain('Заглушить для себя');
    inCall('room', [peer({ camOn: true })]);
    expect(localLabels()).toEqual(['Заглушить для себя', 'Скрыть видео для себя']);
  });

  it('turns the local items around: a silenced person and a hidden camera', () => {
    inCall('room', [peer({ volume: 0, camOn: true })]);
    useVoice.setState({ hiddenCams: [VERA] });
    expect(localLabels()).toEqual(['Включить звук', 'Показывать видео']);
    voiceMemberMenu(vera, 'room', ME).items.at(-1)?.onClick?.();
    expect(useVoice.getState().hiddenCams).toEqual([]);
    voiceMemberMenu(vera, 'room', ME).items.at(-2)?.onClick?.();
    expect(useVoice.getState().participants[0].volume).toBe(1);
  });

  it('shows the volume in percent, marks it boosted above 101 % and tells why louder is refused', () => {
    inCall('room', [peer({ volume: 1.5, volumeBlocked: 'браузер не даёт' })]);
    const { container } = render(<>{voiceMemberMenu(vera, 'room', ME).footer}</>);
    const slider = screen.getByRole('slider', { name: 'Громкость «Вера»' });
    expect(slider.getAttribute('aria-valuetext')).toBe('150%');
    expect(container.querySelector('.person-volume[data-boosted]')).not.toBeNull();
    screen.getByText('Громче 100% сейчас не выходит: браузер не даёт');
    fireEvent.change(slider, { target: { value: '1' } });
    expect(useVoice.getState().participants[0].volume).toBe(1);
    expect(container.querySelector('.person-volume[data-boosted]')).toBeNull();
  });
});
