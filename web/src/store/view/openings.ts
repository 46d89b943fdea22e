// Windows the store opens for the frame: a server's door, its join application, its rules and
// onboarding, and the expanded call overlay.
import { setApp } from '../core/useApp';

export interface ServerDoor {
  guildId: string;
  name: string;
  icon: string | null;
  members: number | null;
  badge: string | null;
  channelId?: string | null;
}

export const показатьДверьСервера = (door: ServerDoor): void => setApp({ дверьСервера: door });
export const закрытьДверьСервера = (): void => setApp({ дверьСервера: null });

export const открытьЗаявкуНаВход = (request: { guildId: string; code: string | null }): void => setApp({ заявкаНаВход: request });
export const закрытьЗаявкуНаВход = (): void => setApp({ заявкаНаВход: null });

export const открытьЗнакомство = (guildId: string): void => setApp({ знакомство: guildId });
export const закрытьЗнакомство = (): void => setApp({ знакомство: null });

export function openCallOverlay(request: Record<string, unknown> | null = null): void {
  setApp((state) => ({ callOverlayNonce: state.callOverlayNonce + 1, просьбаНакладке: request }));
}
