// Server settings opened from elsewhere on the page by the window event "quoval:guild-settings":
// only the soundboard and join-request sections may be asked for this way.
import { create } from 'zustand';
import * as store from '../store';

export const useGuildSettingsOpen = create<{ guildId: string | null; section: string | null }>(() => ({ guildId: null, section: null }));

const SECTIONS = new Set(['soundboard', 'requests']);

export const closeGuildSettings = (): void => useGuildSettingsOpen.setState({ guildId: null, section: null });

export async function openGuildSettingsOn(guildId: unknown, section: unknown): Promise<void> {
  if (typeof guildId !== 'string' || guildId === '' || typeof section !== 'string' || !SECTIONS.has(section)) return;
  if (store.useApp.getState().currentGuildId !== guildId) {
    await store.selectGuild(guildId);
    if (store.useApp.getState().currentGuildId !== guildId) return;
  }
  useGuildSettingsOpen.setState({ guildId, section });
}

export function listenGuildSettings(): () => void {
  const onOpen = (event: Event) => {
    const detail = (event as CustomEvent<{ guildId?: unknown; section?: unknown } | null>).detail;
    void openGuildSettingsOn(detail?.guildId, detail?.section);
  };
  window.addEventListener('quoval:guild-settings', onOpen);
  // The window belongs to the open server: moving to another closes it.
  const stop = store.useApp.subscribe((state) => {
    const open = useGuildSettingsOpen.getState().guildId;
    if (open !== null && state.currentGuildId !== open) closeGuildSettings();
  });
  return () => {
    window.removeEventListener('quoval:guild-settings', onOpen);
    stop();
  };
}
