// The session's one gateway connection, as the store's modules see it.
import type { GatewayConnection } from '../../services/gateway/connectGateway';
import type { GatewayFrame } from '../../services/gateway/frame';

let connection: GatewayConnection | null = null;

export function setGatewayConnection(next: GatewayConnection | null): void {
  connection = next;
}

export function gatewayConnection(): GatewayConnection | null {
  return connection;
}

/** Sends on the connection; false when it is missing or the frame was only queued. */
export function sendFrame(frame: GatewayFrame): boolean {
  return connection ? connection.send(frame) : false;
}
