// A gateway connection for tests: it keeps what was sent; while `accept` is off frames wait in its
// queue, or are refused when `queueFull` is on too.
import type { GatewayConnection } from '../../services/gateway/connectGateway';
import type { GatewayFrame } from '../../services/gateway/frame';

export class FakeLink implements GatewayConnection {
  sent: GatewayFrame[] = [];
  queued: GatewayFrame[] = [];
  accept = true;
  queueFull = false;
  generation = 1;
  send(frame: GatewayFrame) {
    if (this.accept) {
      this.sent.push(frame);
      return true;
    }
    if (!this.queueFull) this.queued.push(frame);
    return false;
  }
  отозвать() {
    return 0;
  }
  isQueued(frame: GatewayFrame) {
    return this.queued.includes(frame);
  }
  поколение() {
    return this.generation;
  }
  close() {}
}
