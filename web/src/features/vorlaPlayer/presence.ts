// Whether the sibling service's player holds a current item: the frame shows the dock while it does.
import { create } from 'zustand';

export const useVorlaPresence = create<{ on: boolean }>(() => ({ on: false }));
export const setVorlaPresence = (on: boolean) => useVorlaPresence.getState().on !== on && useVorlaPresence.setState({ on });
