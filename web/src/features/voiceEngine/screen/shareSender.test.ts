import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ViewerClamps } from './clamp';
import { SCREEN_PRESETS } from './presets';
import { ShareSender } from './shareSender';

/** A screen sender whose statistics each poll are given by the test. */
function fakeSender(figures: () => Record<string, unknown>[]) {
  let parameters: RTCRtpSendParameters = {
    transactionId: 't',
    encodings: [
      { rid: 'q', scaleResolutionDownBy: 1.5, maxBitrate: 900000, maxFramerate: 30, active: true },
      { rid: 'f', scaleResolutionDownBy: 1, maxBitrate: 6000000, maxFramerate: 30, active: true },
    ],
    headerExtensions: [],
    rtcp: {},
    codecs: [],
  };
  const sender = {
    getStats: async () => new Map(figures().map((row, index) => [String(index), { id: String(index), ...row }])),
    getParameters: () => structuredClone(parameters),
    setParameters: vi.fn(async (next: RTCRtpSendParameters) => void (parameters = structuredClone(next))),
  };
  return { sender, current: () => parameters };
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('the screen sender', () => {
  it('keeps a static deck in text with one full-size encoding, and tells viewers a clamp held for three polls', async () => {
    let poll = 0;
    let limited = 'none';
    const rows = () => {
      const frames = poll * 4;
      return [
        { type: 'media-source', kind: 'video', frames, width: 1920 },
        { type: 'outbound-rtp', kind: 'video', rid: 'f', frameWidth: 1920, framesEncoded: frames, bytesSent: frames * 900, encoderImplementation: 'libvpx', qualityLimitationReason: limited },
        { type: 'candidate-pair', state: 'succeeded', nominated: true, availableOutgoingBitrate: 10_000_000, bytesSent: poll * 4_000_000 },
      ];
    };
    const { sender, current } = fakeSender(rows);
    const wire: string[] = [];
    const share = new ShareSender({ preset: SCREEN_PRESETS['1080p30'], remembered: 10_000_000, firefox: false, oneTemporalLayer: true, now: 0, onClamp: (text) => wire.push(text), onFellBack: vi.fn() });
    const setLayers = vi.fn(async () => undefined);
    const track = { sender, mediaStreamTrack: { contentHint: '' }, setPublishingLayers: setLayers };
    share.attach(track as never, 0);
    const viewers = new ViewerClamps();

    for (; poll < 8; poll += 1) {
      limited = poll >= 2 && poll < 4 ? 'cpu' : poll >= 5 ? 'bandwidth' : 'none';
      await share.poll(poll * 2000, true);
      wire.splice(0).forEach((text) => viewers.accept('anna', new TextEncoder().encode(text), poll * 2000));
    }
    expect(share.режим).toBe('текст');
    expect(current().encodings.filter((encoding) => encoding.active !== false)).toEqual([expect.objectContaining({ rid: 'f', scaleResolutionDownBy: 1, maxBitrate: 2_000_000 })]);
    expect((current() as RTCRtpSendParameters & { degradationPreference?: string }).degradationPreference).toBe('maintain-resolution');
    // Two "cpu" polls announce nothing; three "bandwidth" polls reach the viewer, as software encoding.
    expect(viewers.view().get('anna')).toBe('bandwidth/sw');
    expect(track.mediaStreamTrack.contentHint).toBe('detail');

    await (track as unknown as { setPublishingLayers: (svc: boolean, q: { quality: number; enabled: boolean }[]) => Promise<void> }).setPublishingLayers(false, [
      { quality: 0, enabled: true },
      { quality: 2, enabled: false },
    ]);
    // Single-step: the wish is moved to the top layer before the SDK sees it.
    expect(setLayers).toHaveBeenCalledWith(false, [
      { quality: 0, enabled: false },
      { quality: 2, enabled: true },
    ]);
  });

  it('tells the store once when the encoder falls back from hardware to software', async () => {
    let implementation = 'ExternalEncoder';
    const { sender } = fakeSender(() => [{ type: 'outbound-rtp', kind: 'video', rid: 'f', frameWidth: 1920, framesEncoded: 1, bytesSent: 1, encoderImplementation: implementation }]);
    const onFellBack = vi.fn();
    const share = new ShareSender({ preset: SCREEN_PRESETS['1080p30'], remembered: null, firefox: false, oneTemporalLayer: false, now: 0, onClamp: vi.fn(), onFellBack });
    share.attach({ sender, mediaStreamTrack: { contentHint: '' } } as never, 0);
    await share.poll(2000, true);
    implementation = 'libvpx';
    await share.poll(4000, true);
    await share.poll(6000, true);
    expect(onFellBack).toHaveBeenCalledTimes(1);
    expect(onFellBack).toHaveBeenCalledWith('ExternalEncoder', 'libvpx');
  });
});
