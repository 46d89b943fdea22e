// The module worker that turns native screen frames into the generated video track.
import { FrameWriter, type WorkerReport } from './frameWriter';

const scope = self as unknown as { postMessage(message: WorkerReport): void; onmessage: ((event: MessageEvent<unknown>) => void) | null };

const writer = new FrameWriter({
  makeFrame: (data, init) => (data instanceof VideoFrame ? new VideoFrame(data, init as VideoFrameInit) : new VideoFrame(data, init as VideoFrameBufferInit)),
  post: (report) => scope.postMessage(report),
  now: () => Date.now(),
});

setInterval(() => writer.repeatTick(), 250);
setInterval(() => writer.report(), 1000);

scope.onmessage = (event) => {
  const data = event.data;
  if (data instanceof ArrayBuffer) {
    writer.frame(data);
    return;
  }
  if (!data || typeof data !== 'object') return;
  const message = data as { писать?: unknown; потолокСтороны?: unknown; стоп?: unknown };
  if (message.писать instanceof WritableStream) writer.open(message.писать as WritableStream<VideoFrame>, message.потолокСтороны);
  else if (message.стоп === true) writer.stop();
};
