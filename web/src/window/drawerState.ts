// Which drawer of the narrow layout is open, so that a row far from the frame (a conversation, the
// friends page's back button) can close or open one.
import { create } from 'zustand';
import type { Side } from './drawerGesture';

export const useDrawerState = create<{ open: Side | null }>(() => ({ open: null }));

export const setDrawer = (open: Side | null): void => useDrawerState.setState({ open });
export const closeDrawers = (): void => setDrawer(null);
