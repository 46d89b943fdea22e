import { describe, expect, it } from 'vitest';
import { canSendH264, выбратьКодек } from './codecChoice';
import { presetNamed, SCREEN_PRESETS, лестницаПоИсточнику, всеУмеют } from './presets';
import { shareClaim, опцииПоказа } from './shareOptions';

describe('fitting the ladder to the source', () => {
  it.each([
    ['1440p60', 1920, 1080, [{ width: 1280, height: 720, bitrate: 1800000 }]],
    ['720p30', 640, 480, [{ width: 320, height: 240, bitrate: 400000 }]],
    ['1080p30', 1280, 720, [{ width: 852, height: 480, bitrate: 900000 }]],
  ] as const)('%s on %d×%d', (name, ширина, высота, ladder) => {
    expect(лестницаПоИсточнику(SCREEN_PRESETS[name], { ширина, высота }).ladder).toEqual(ladder);
  });

  it('returns the same preset when every step fits, and drops the ladder for a 1×1 window', () => {
    const preset = SCREEN_PRESETS['1440p60'];
    expect(лестницаПоИсточнику(preset, { ширина: 1920, высота: 1080 })).toBe(preset);
    expect(лестницаПоИсточнику(preset, { ширина: 0, высота: 1080 })).toBe(preset);
    const tiny = лестницаПоИсточнику(preset, { ширина: 1, высота: 1 });
    expect(tiny.ladder).toBeUndefined();
    expect(опцииПоказа(preset, 'vp8', 'движение', { width: 1, height: 1 }).simulcast).toBe(false);
  });

  it('reads an unknown name as 1080p30', () => {
    expect(presetNamed('8k120').name).toBe('1080p30');
    expect(presetNamed('text').preset.codec).toBe('vp8');
  });
});

describe('publish options', () => {
  it('carry the fitted ladder as simulcast layers and follow the send mode', () => {
    const options = опцииПоказа(SCREEN_PRESETS['1440p60'], 'vp8', 'движение', { width: 1920, height: 1080 });
    expect(options).toMatchObject({
      screenShareEncoding: { maxBitrate: 12_000_000, maxFramerate: 60 },
      degradationPreference: 'maintain-framerate',
      videoCodec: 'vp8',
      audioPreset: { maxBitrate: 160000 },
      dtx: false,
      red: false,
      forceStereo: true,
      simulcast: true,
      screenShareSimulcastLayers: [{ width: 1280, height: 720, encoding: { maxBitrate: 1800000, maxFramerate: 60 } }],
    });
    expect(опцииПоказа(SCREEN_PRESETS['1440p60'], 'vp8', 'текст').degradationPreference).toBe('maintain-resolution');
  });

  it('claim the start bitrate from the ladder and the remembered uplink', () => {
    // 900000 + 3000000 capped by max(900000, 2500000).
    expect(shareClaim(SCREEN_PRESETS['1080p30'], null)).toBe(2500);
    expect(shareClaim(SCREEN_PRESETS['1080p30'], 500_000)).toBe(900);
    expect(shareClaim(SCREEN_PRESETS['1080p30'], 50_000_000)).toBe(3900);
    expect(shareClaim({ ...SCREEN_PRESETS['1080p30'], maxBitrate: 0 }, null)).toBeNull();
  });
});

describe('codec choice', () => {
  const high = { mimeType: 'video/H264', clockRate: 90000, sdpFmtpLine: 'level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=640c1f' };
  const baseline = { mimeType: 'video/H264', clockRate: 90000, sdpFmtpLine: 'packetization-mode=1;profile-level-id=42e01f' };

  it.each([
    ['text', true, true, 'vp8-text'],
    ['1080p30', true, true, 'vp8-keyframes'],
    ['1080p30', true, false, 'vp8-room'],
    ['1080p30', false, true, 'vp8-no-hw'],
  ] as const)('%s, sends H.264 %s, room decodes %s → %s', (name, sends, decodes, why) => {
    expect(выбратьКодек(SCREEN_PRESETS[name], sends, decodes)).toEqual({ codec: 'vp8', why });
  });

  it('counts only Main or High in packetization mode 1 as sendable', () => {
    expect(canSendH264({ codecs: [baseline], headerExtensions: [] })).toBe(false);
    expect(canSendH264({ codecs: [baseline, high], headerExtensions: [] })).toBe(true);
    expect(canSendH264(null)).toBe(false);
  });

  it('reads the room decoders as lists', () => {
    expect(всеУмеют([], 'h264')).toBe(true);
    expect(всеУмеют(['vp8,h264', 'h264'], 'h264')).toBe(true);
    expect(всеУмеют(['vp8', 'h264'], 'h264')).toBe(false);
    expect(всеУмеют(['', undefined], 'h264')).toBe(false);
  });
});
