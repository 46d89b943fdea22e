import { describe, expect, it } from 'vitest';
import { h264PreferredFirst } from './h264Preference';

const codec = (mimeType: string, sdpFmtpLine?: string): RTCRtpCodec => ({ mimeType, clockRate: 90000, ...(sdpFmtpLine ? { sdpFmtpLine } : {}) });

describe('H.264 profile preference', () => {
  it('puts Main and High in packetization mode 1 first among the H.264 entries only', () => {
    const vp8 = codec('video/VP8');
    const baseline = codec('video/H264', 'packetization-mode=1;profile-level-id=42e01f');
    const high = codec('video/H264', 'packetization-mode=1;profile-level-id=640c1f');
    const rtx = codec('video/rtx');
    expect(h264PreferredFirst([vp8, baseline, rtx, high])).toEqual([vp8, high, rtx, baseline]);
  });

  it('changes nothing with fewer than two H.264 entries or none preferred', () => {
    expect(h264PreferredFirst([codec('video/VP8'), codec('video/H264', 'packetization-mode=1;profile-level-id=640c1f')])).toBeNull();
    expect(h264PreferredFirst([codec('video/H264', 'profile-level-id=42e01f'), codec('video/H264', 'packetization-mode=0;profile-level-id=640c1f')])).toBeNull();
  });
});
