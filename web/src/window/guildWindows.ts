// The windows the channel list and the server menus open for the open server: the invite window, a
// voice room's invite popup, a category's settings, the server's notification and privacy windows.
// They belong to that server: moving to another one, or the room or category going away, closes them.
import { create } from 'zustand';
import * as store from '../store';

export interface VoiceInviteAt {
  channelId: string;
  channelName: string;
  x: number;
  y: number;
  /** Opens upward from a button at the point instead of below it. */
  надКнопкой?: boolean;
}

export type CategoryTab = 'overview' | 'perms';

interface GuildWindows {
  invite: string | null;
  voiceInvite: VoiceInviteAt | null;
  category: { categoryId: string; tab: CategoryTab } | null;
  notify: string | null;
  privacy: string | null;
}

export const useGuildWindows = create<GuildWindows>(() => ({ invite: null, voiceInvite: null, category: null, notify: null, privacy: null }));

export const openInvite = (guildId: string): void => useGuildWindows.setState({ invite: guildId });
export const closeInvite = (): void => useGuildWindows.setState({ invite: null });

/** A second press on the same room's invite closes its popup. */
export function toggleVoiceInvite(at: VoiceInviteAt): void {
  const open = useGuildWindows.getState().voiceInvite;
  useGuildWindows.setState({ voiceInvite: open?.channelId === at.channelId ? null : at });
}
export const closeVoiceInvite = (): void => useGuildWindows.setState({ voiceInvite: null });

export const openCategorySettings = (categoryId: string, tab: CategoryTab): void => useGuildWindows.setState({ category: { categoryId, tab } });
export const closeCategorySettings = (): void => useGuildWindows.setState({ category: null });

export const openGuildNotify = (guildId: string): void => useGuildWindows.setState({ notify: guildId });
export const closeGuildNotify = (): void => useGuildWindows.setState({ notify: null });
export const openGuildPrivacy = (guildId: string): void => useGuildWindows.setState({ privacy: guildId });
export const closeGuildPrivacy = (): void => useGuildWindows.setState({ privacy: null });

export function followGuildWindows(): () => void {
  return store.useApp.subscribe((state) => {
    const open = useGuildWindows.getState();
    const guild = state.guild;
    if (open.invite !== null && state.currentGuildId !== open.invite) closeInvite();
    if (open.notify !== null && state.currentGuildId !== open.notify) closeGuildNotify();
    if (open.privacy !== null && state.currentGuildId !== open.privacy) closeGuildPrivacy();
    if (open.voiceInvite && !guild?.channels.some((channel) => channel.id === open.voiceInvite?.channelId)) closeVoiceInvite();
    if (open.category && !guild?.categories.some((category) => category.id === open.category?.categoryId)) closeCategorySettings();
    const events = store.useGuildEvents.getState().окно;
    if (events && events.guildId !== state.currentGuildId) store.закрытьСобытия();
  });
}
