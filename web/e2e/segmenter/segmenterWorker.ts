// The worker side of the segmenter page.
import { loadSegmenter } from '../../src/features/voiceEngine/camera/mask/loadSegmenter';
import { SQUARE_MODEL } from '../../src/features/voiceEngine/camera/mask/maskSettings';
import { maskOf } from './maskOf';

self.onmessage = async (event: MessageEvent<Uint8Array>) => {
  try {
    const mask = await maskOf(await loadSegmenter('vision', SQUARE_MODEL), event.data);
    self.postMessage({ mask: Array.from(mask) });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
