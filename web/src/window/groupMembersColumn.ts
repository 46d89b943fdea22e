// Whether the open group conversation shows its members column: only on request, for this page's life.
import { create } from 'zustand';

export const useGroupMembersColumn = create<{ shown: boolean }>()(() => ({ shown: false }));

export const toggleGroupMembers = (): void => useGroupMembersColumn.setState((state) => ({ shown: !state.shown }));
