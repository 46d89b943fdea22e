// The microphone's one line of work: every change of the capture (device, processing) runs after
// the ones before it, so two never restart the same capture at once.

export class MicChain {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(operation: () => Promise<T>): Promise<T> {
    const next = this.tail.then(operation);
    this.tail = next.catch(() => undefined);
    return next;
  }
}
