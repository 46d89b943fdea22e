// The session's one gateway connection, as the store's modules see it.
import type { GatewayConnection } from '../../gateway/connectGateway';
import type { GatewayFrame } from '../../gateway/frame';
import { useSession } from '../../session/useSession';

let connection: GatewayConnection | null = null;

export function setLink(next: GatewayConnection | null): void {
  connection = next;
}

export function link(): GatewayConnection | null {
  return connection;
}

/** Sends on the link; false when it is missing or the frame was only queued. */
export function sendFrame(frame: GatewayFrame): boolean {
  return connection ? connection.send(frame) : false;
}

export function me(): { steamId64: string; name: string; avatar: string | null; [field: string]: unknown } | null {
  const state = useSession.getState();
  return state.status === 'in' ? state.user : null;
}
