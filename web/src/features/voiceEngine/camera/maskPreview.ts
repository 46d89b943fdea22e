// The chosen background on the preview's own capture, exactly as the call would send it: the same
// mask, shown only once a first frame came out of it with that very choice.
import { Track } from 'livekit-client';
import { maskOptionsOf, type BackgroundChoice } from './backgroundProcessor';
import { backgroundPictures } from './backgroundPictures';
import { backgroundReasonText } from './backgroundTexts';
import { PreciseProcessorWrapper } from './mask/maskProcessor';
import { maskSettings } from './mask/maskSettings';
import { FRAME_LIMIT_MS } from './mask/maskTransformer';

const FIRST_FRAME_MS = 10_000;

export interface MaskPreview {
  /** Shows the choice; answers the processed track once a first frame of it came, null for none. Failures carry the user's text. */
  show(choice: BackgroundChoice): Promise<MediaStreamTrack | null>;
  stop(): void;
}

export function maskPreview(track: MediaStreamTrack, owner: () => string | null): MaskPreview {
  const pictures = backgroundPictures(owner, () => owner() ?? '');
  let wrapper: PreciseProcessorWrapper | null = null;
  let firstFrame: (() => void) | null = null;
  let failure: ((error: Error) => void) | null = null;
  let revision = 0;
  const observer = {
    onFrameProcessed: () => firstFrame?.(),
    onError: (error: Error) => failure?.(error),
  };
  const nextFrame = () =>
    new Promise<void>((done, fail) => {
      const timer = setTimeout(() => fail(new Error('Camera mask stalled')), FIRST_FRAME_MS + FRAME_LIMIT_MS);
      firstFrame = () => {
        clearTimeout(timer);
        firstFrame = null;
        done();
      };
      failure = (error) => {
        clearTimeout(timer);
        fail(error);
      };
    });
  return {
    async show(choice) {
      const mine = ++revision;
      if (choice.вид === 'нет') return null;
      try {
        const settings = track.getSettings();
        const options = maskSettings.select(await maskOptionsOf(choice, pictures, maskSettings.quality), settings.width ?? 1280, settings.height ?? 720);
        let frame: Promise<void>;
        if (!wrapper) {
          wrapper = new PreciseProcessorWrapper(options, observer, 'vision');
          await wrapper.init({ kind: Track.Kind.Video, track });
          // The first frame's time counts from a running mask: loading the model has its own limit.
          frame = nextFrame();
        } else {
          frame = nextFrame();
          await wrapper.switchTo(options);
        }
        await frame;
        if (mine !== revision) throw new Error('Processor initialization cancelled');
        return wrapper.processedTrack ?? null;
      } catch (error) {
        throw new Error(backgroundReasonText(error), { cause: error });
      }
    },
    stop() {
      revision += 1;
      void wrapper?.destroy();
      wrapper = null;
    },
  };
}
