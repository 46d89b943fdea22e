// One job at a time, at most 8 waiting, 10 s for each: the image store's and the codec's queues.
import { RESOURCE } from './backgroundTexts';
import { withinLimit } from './cameraLimit';

const WAITING_MAX = 8;
export const JOB_LIMIT_MS = 10_000;

export class CameraResourceError extends Error {
  constructor(
    readonly reason: 'queue-full' | 'timeout',
    text: string,
  ) {
    super(text);
    this.name = RESOURCE;
  }
}

export class ResourceQueue {
  private waiting = 0;
  private tail: Promise<unknown> = Promise.resolve();

  /** `what` names the thing being prepared in the time-out text ("картинку", "обработчик фона"). */
  constructor(private readonly what: string) {}

  run<T>(job: () => Promise<T>): Promise<T> {
    if (this.waiting >= WAITING_MAX) return Promise.reject(new CameraResourceError('queue-full', 'Camera resource queue full'));
    this.waiting += 1;
    const result = this.tail.then(() => {
      this.waiting -= 1;
      return withinLimit(job(), JOB_LIMIT_MS, () => new CameraResourceError('timeout', `Не успели подготовить ${this.what} за ${JOB_LIMIT_MS / 1000} с — попробуйте ещё раз`));
    });
    this.tail = result.catch(() => undefined);
    return result;
  }
}
