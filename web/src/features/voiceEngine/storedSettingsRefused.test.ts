// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVoice } from '../../store/voice';
import { browserGainSetting, echoMode, micConstraints } from './micProfile';
import { readProcessingWish } from './processingWish';

const voice = () => useVoice.getState();

describe('a setting the storage refused to keep', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['the page denoiser', () => voice().setDenoiser('rnnoise'), () => readProcessingWish().denoiseOn, true],
    ['no noise suppression', () => voice().setDenoiser('off'), () => micConstraints(null).noiseSuppression, false],
    ['automatic gain off', () => voice().setAgc(false), () => browserGainSetting(), false],
    ['echo cancellation off', () => voice().setEcPin('off'), () => echoMode(), 'off'],
  ])('%s still reaches the call', (_what, choose, engineSees, expected) => {
    choose();
    expect(engineSees()).toBe(expected);
  });
});
