// One picture through a segmenter at the square model's input size.
import type { PersonSegmenter } from '../../src/features/voiceEngine/camera/mask/personSegmenter';

export async function maskOf(segmenter: PersonSegmenter, picture: Uint8Array): Promise<Float32Array> {
  const bitmap = await createImageBitmap(new Blob([picture as BlobPart]));
  const canvas = new OffscreenCanvas(256, 256);
  canvas.getContext('2d')!.drawImage(bitmap, 0, 0, 256, 256);
  try {
    return segmenter.segment(canvas, 1000);
  } finally {
    segmenter.close();
  }
}
