// Loads of one kind that never overlap.

/** Asks that come while a load runs get that load's promise. */
export class OneAtATime<T> {
  protected идёт: Promise<T> | null = null;

  run(task: () => Promise<T>): Promise<T> {
    return this.идёт ?? this.start(task);
  }

  protected start(task: () => Promise<T>): Promise<T> {
    const running = task();
    this.идёт = running;
    const done = () => {
      if (this.идёт === running) this.идёт = null;
    };
    running.then(done, done);
    return running;
  }
}

/** Asks that come while a load runs share one follow-up, which starts when it ends and runs the latest ask. */
export class OneAndNext<T> extends OneAtATime<T> {
  private next: { task: () => Promise<T>; promise: Promise<T> } | null = null;

  override run(task: () => Promise<T>): Promise<T> {
    if (this.next) {
      this.next.task = task;
      return this.next.promise;
    }
    if (!this.идёт) return this.start(task);
    const waitFor = this.идёт.then(
      () => undefined,
      () => undefined,
    );
    const slot: { task: () => Promise<T>; promise: Promise<T> } = { task, promise: waitFor.then(() => this.startQueued()) };
    this.next = slot;
    return slot.promise;
  }

  private startQueued(): Promise<T> {
    const task = this.next!.task;
    this.next = null;
    return this.start(task);
  }
}
