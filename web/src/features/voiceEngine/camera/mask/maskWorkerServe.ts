// What the mask worker does with each message: one pipeline, one frame at a time; a failing init or
// frame drops the pipeline.
import { MaskPipeline } from './maskPipeline';
import { ADMISSION_EXCEEDED, type MaskReply, type MaskRequest } from './maskProtocol';
import { loadSegmenter } from './loadSegmenter';

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface MaskServer {
  serve(request: MaskRequest): Promise<MaskReply | null>;
  close(): void;
}

export function maskWorkerServer(): MaskServer {
  let pipeline: MaskPipeline | null = null;
  let busy = false;
  const drop = () => {
    pipeline?.destroy();
    pipeline = null;
  };
  const serve = async (request: MaskRequest): Promise<MaskReply | null> => {
    const id = request.id;
    switch (request.type) {
      case 'init': {
        drop();
        if (typeof OffscreenCanvas === 'undefined' || !new OffscreenCanvas(1, 1).getContext('webgl2')) return { id, unsupported: true };
        try {
          const segmenter = await loadSegmenter(request.segmenter, request.modelPath);
          pipeline = new MaskPipeline(new OffscreenCanvas(request.width, request.height), request.width, request.height, segmenter, request.options);
          await pipeline.update(request.options);
          pipeline.warmUp();
          return { id };
        } catch (error) {
          drop();
          return { id, error: message(error) };
        }
      }
      case 'update':
        try {
          if (!pipeline) throw new Error('Mask pipeline closed');
          await pipeline.update(request.options);
          return { id };
        } catch (error) {
          return { id, error: message(error) };
        }
      case 'cancel-update':
        return null;
      case 'reset-history':
        pipeline?.resetHistory();
        return { id };
      case 'frame': {
        if (busy) {
          request.frame.close();
          return { id, error: ADMISSION_EXCEEDED };
        }
        busy = true;
        try {
          if (!pipeline) throw new Error('Mask pipeline closed');
          const { frame, stats } = pipeline.process(request.frame);
          return { id, frame, stats };
        } catch (error) {
          drop();
          return { id, error: message(error) };
        } finally {
          request.frame.close();
          busy = false;
        }
      }
    }
  };
  return { serve, close: drop };
}
