// The codec worker: decodes, encodes and paints pictures off the page's thread.
import { offscreenSurface, serveCodec, type CodecRequest } from './codecWork';

const surface = offscreenSurface();

self.onmessage = async (event: MessageEvent<CodecRequest>) => {
  const reply = await serveCodec(event.data, surface);
  const transfer = 'result' in reply && typeof ImageBitmap !== 'undefined' && reply.result instanceof ImageBitmap ? [reply.result] : [];
  (self as unknown as Worker).postMessage(reply, transfer);
};
