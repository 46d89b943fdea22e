import { describe, expect, it } from 'vitest';
import { MaskSettings, modelGeometry } from './maskSettings';

describe('the model for a frame', () => {
  it.each([
    [1920, 1080, '/mediapipe/selfie_segmenter_landscape.tflite', 256, 144, [0, 0, 1, 1]],
    [640, 480, '/mediapipe/selfie_segmenter.tflite', 256, 256, [0, 0.125, 1, 0.75]],
    [1280, 800, '/mediapipe/selfie_segmenter_landscape.tflite', 256, 144, [0.05, 0, 0.9, 1]],
    [480, 640, '/mediapipe/selfie_segmenter.tflite', 256, 256, [0.125, 0, 0.75, 1]],
  ])('%i×%i uses %s with a %i×%i input, the frame at %j', (width, height, model, inputWidth, inputHeight, rect) => {
    const geometry = modelGeometry(width, height);
    expect([geometry.modelPath, geometry.width, geometry.height]).toEqual([model, inputWidth, inputHeight]);
    geometry.rect.forEach((value, i) => expect(value).toBeCloseTo(rect[i]!, 6));
  });

  it('an explicit model path decides by its name', () => {
    expect(modelGeometry(640, 480, '/m/selfie_segmenter_landscape.tflite').height).toBe(144);
  });
});

describe('the mask quality', () => {
  it('turns light once, tells its listeners once, and then keeps every selection light', () => {
    const settings = new MaskSettings();
    let told = 0;
    settings.onLight(() => (told += 1));
    const blur = { mode: 'background-blur', blurRadius: 24, quality: 'precise' } as const;
    expect(settings.select(blur, 1920, 1080)).toEqual(blur);
    settings.simplify();
    settings.simplify();
    expect(told).toBe(1);
    expect(settings.select(blur, 640, 480).quality).toBe('light');
    expect(settings.modelPath).toBe('/mediapipe/selfie_segmenter.tflite');
  });
});
