// Which channel's settings window is open. It belongs to the open server: moving to another server,
// or the channel going away, closes it.
import { create } from 'zustand';
import * as store from '../store';

/** `фокус` "topic": the window opens with its topic field focused. */
export type ChannelSettingsFocus = 'topic';

export const useChannelSettingsOpen = create<{ channelId: string | null; фокус: ChannelSettingsFocus | null }>(() => ({ channelId: null, фокус: null }));

export const openChannelSettings = (channelId: string, фокус: ChannelSettingsFocus | null = null): void => useChannelSettingsOpen.setState({ channelId, фокус });
export const closeChannelSettings = (): void => useChannelSettingsOpen.setState({ channelId: null, фокус: null });

export function followChannelSettings(): () => void {
  return store.useApp.subscribe((state) => {
    const open = useChannelSettingsOpen.getState().channelId;
    if (open !== null && !state.guild?.channels.some((channel) => channel.id === open)) closeChannelSettings();
  });
}
