// The mask worker: the person mask pipeline on an OffscreenCanvas, off the page's thread.
import type { MaskRequest } from './maskProtocol';
import { maskWorkerServer } from './maskWorkerServe';

const { serve } = maskWorkerServer();

self.onmessage = async (event: MessageEvent<MaskRequest>) => {
  const reply = await serve(event.data);
  if (reply) (self as unknown as Worker).postMessage(reply, reply.frame ? [reply.frame as unknown as Transferable] : []);
};
