// Windows the store opens for the frame: a server's door, its join application, its rules and
// onboarding, and the expanded call overlay.
import { setView } from './setView';
import type { ServerDoor } from './slice';

export const показатьДверьСервера = (door: ServerDoor): void => setView({ дверьСервера: door });
export const закрытьДверьСервера = (): void => setView({ дверьСервера: null });

export const открытьЗаявкуНаВход = (request: { guildId: string; code: string | null }): void => setView({ заявкаНаВход: request });
export const закрытьЗаявкуНаВход = (): void => setView({ заявкаНаВход: null });

export const открытьЗнакомство = (guildId: string): void => setView({ знакомство: guildId });
export const закрытьЗнакомство = (): void => setView({ знакомство: null });

/** Asks the frame to show the voice channel's text chat again. */
export const noteVoiceChatShown = (): void => setView((state) => ({ voiceChatShownNonce: state.voiceChatShownNonce + 1 }));

export function openCallOverlay(request: Record<string, unknown> | null = null): void {
  setView((state) => ({ callOverlayNonce: state.callOverlayNonce + 1, просьбаНакладке: request }));
}
