// The mask on the room client's camera track: installed as its processor, switched in place,
// removed again, so that the client keeps the sender and restarts in step with it.
import type { LocalVideoTrack } from 'livekit-client';
import type { MaskHost, MaskOptions } from '../backgroundProcessor';
import { PreciseProcessorWrapper } from './maskProcessor';
import type { TransformerObserver } from './maskTransformer';

export interface LivekitMaskHost extends MaskHost {
  /** The room client's track the mask goes on (null: none). */
  attach(local: LocalVideoTrack | null): void;
}

export function livekitMaskHost(observer: TransformerObserver): LivekitMaskHost {
  let local: LocalVideoTrack | null = null;
  let installing: PreciseProcessorWrapper | null = null;
  const current = () => {
    const processor = local?.getProcessor();
    return processor instanceof PreciseProcessorWrapper ? processor : null;
  };
  return {
    attach(next) {
      local = next;
      installing = null;
    },
    async install(_track, options: MaskOptions, signal) {
      const target = local;
      if (!target) throw new Error('camera capture unavailable');
      const wrapper = new PreciseProcessorWrapper(options, observer, 'vision');
      installing = wrapper;
      try {
        await target.setProcessor(wrapper, true);
      } finally {
        if (installing === wrapper) installing = null;
      }
      if (signal.aborted) {
        await target.stopProcessor();
        throw signal.reason instanceof Error ? signal.reason : new Error('abort');
      }
      return wrapper.processedTrack!;
    },
    async switchTo(options) {
      await current()?.switchTo(options);
    },
    simplify() {
      void current()?.simplify().catch(() => undefined);
    },
    async remove() {
      if (local && current()) await local.stopProcessor();
    },
    installed: () => current() !== null,
    owns: (track) => track === installing?.processedTrack || track === current()?.processedTrack,
  };
}
