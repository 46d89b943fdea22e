// Whether the jump box is showing. The store's counter opens it from anywhere; the shortcut toggles.
import { create } from 'zustand';

export const useSwitcherOpen = create<{ open: boolean }>(() => ({ open: false }));

export const openSwitcher = (): void => useSwitcherOpen.setState({ open: true });
export const closeSwitcher = (): void => useSwitcherOpen.setState({ open: false });
export const toggleSwitcher = (): void => useSwitcherOpen.setState((state) => ({ open: !state.open }));
