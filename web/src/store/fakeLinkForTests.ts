// A gateway connection for tests: it keeps what was sent, or refuses every frame while `accept` is off.
import type { GatewayConnection } from '../gateway/connectGateway';
import type { GatewayFrame } from '../gateway/frame';

export class FakeLink implements GatewayConnection {
  sent: GatewayFrame[] = [];
  accept = true;
  generation = 1;
  send(frame: GatewayFrame) {
    if (!this.accept) return false;
    this.sent.push(frame);
    return true;
  }
  отозвать() {
    return 0;
  }
  поколение() {
    return this.generation;
  }
  close() {}
}
