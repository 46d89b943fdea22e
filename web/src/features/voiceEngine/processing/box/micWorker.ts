// The microphone worker's entry: one host per worker; an error escaping a message is reported to
// the page by the worker's own error event, never swallowed.

import { MicWorkerHost } from './micWorkerHost';

interface WorkerScope {
  postMessage(message: unknown, transfer: Transferable[]): void;
  close(): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

const scope = globalThis as unknown as WorkerScope;
const host = new MicWorkerHost(
  (message, transfer) => scope.postMessage(message, transfer ?? []),
  () => scope.close(),
);
scope.onmessage = (event) => host.onMessage(event.data);
