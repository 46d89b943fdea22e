// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { setupFrameStore } from '../store/core/mediaStubForTests';
import { useApp } from '../store/core/useApp';
import { closeChannelSettings, followChannelSettings, openChannelSettings, useChannelSettingsOpen } from './channelSettingsOpen';

const guild = (channels: string[]) => ({ id: 'g1', name: 'Клуб', channels: channels.map((id) => ({ id, guildId: 'g1', name: id, type: 'text', position: 0 })), categories: [], members: [] }) as never;

describe('channel settings window', () => {
  setupFrameStore(() => ({ view: 'guild', guild: guild(['c1', 'c2']) }));

  it('stays while its channel is in the open server and closes when the channel or the server goes', () => {
    const stop = followChannelSettings();
    openChannelSettings('c1');
    useApp.setState({ guild: guild(['c1']) });
    expect(useChannelSettingsOpen.getState().channelId).toBe('c1');
    useApp.setState({ guild: guild(['c2']) });
    expect(useChannelSettingsOpen.getState().channelId).toBeNull();
    openChannelSettings('c2');
    useApp.setState({ guild: null });
    expect(useChannelSettingsOpen.getState().channelId).toBeNull();
    stop();
    closeChannelSettings();
  });
});
