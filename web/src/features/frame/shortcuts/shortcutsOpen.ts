// Whether the shortcuts window is showing.
import { create } from 'zustand';

export const useShortcutsOpen = create<{ open: boolean }>(() => ({ open: false }));

export const closeShortcuts = (): void => useShortcutsOpen.setState({ open: false });
export const toggleShortcuts = (): void => useShortcutsOpen.setState((state) => ({ open: !state.open }));
