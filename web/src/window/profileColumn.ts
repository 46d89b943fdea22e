// Whether a direct conversation shows the person's card beside it: shown until the user hides it,
// for this page's life.
import { create } from 'zustand';

export const useProfileColumn = create<{ shown: boolean }>()(() => ({ shown: true }));

export const toggleProfileColumn = (): void => useProfileColumn.setState((state) => ({ shown: !state.shown }));
