// Which channel's settings window is open. It belongs to the open server: moving to another server,
// or the channel going away, closes it.
import { create } from 'zustand';
import * as store from '../store';

export const useChannelSettingsOpen = create<{ channelId: string | null }>(() => ({ channelId: null }));

export const openChannelSettings = (channelId: string): void => useChannelSettingsOpen.setState({ channelId });
export const closeChannelSettings = (): void => useChannelSettingsOpen.setState({ channelId: null });

export function followChannelSettings(): () => void {
  return store.useApp.subscribe((state) => {
    const open = useChannelSettingsOpen.getState().channelId;
    if (open !== null && !state.guild?.channels.some((channel) => channel.id === open)) closeChannelSettings();
  });
}
