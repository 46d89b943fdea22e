import { afterEach, describe, expect, it, vi } from 'vitest';

const shell = vi.hoisted(() => ({ inside: false }));
vi.mock('../bridge/nativeBridge', () => ({ isDesktopShell: () => shell.inside }));

import { noLabelledMicsText, outputsHintText, outputsWithMicrophoneText, playRefusedText, sinkRefusalText, unnamedDevicesText } from './deviceTexts';

const texts = { noLabelledMicsText, outputsHintText, outputsWithMicrophoneText, playRefusedText, sinkRefusalText, unnamedDevicesText };

describe('sound-device texts', () => {
  afterEach(() => {
    shell.inside = false;
  });

  it.each(Object.entries(texts))('%s names a browser only in a browser', (_, text) => {
    expect(text()).toMatch(/[Бб]раузер/);
    shell.inside = true;
    expect(text()).not.toMatch(/[Бб]раузер/);
    expect(text()).not.toContain('откройте приложение');
  });
});
