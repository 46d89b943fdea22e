// The share's codec is always VP8; the reason says why H.264 was not taken.
import type { ScreenPreset } from './presets';

export type CodecWhy = 'vp8-text' | 'vp8-keyframes' | 'vp8-room' | 'vp8-no-hw';

/** Whether the browser can send H.264 Main or High in packetization mode 1. */
export function canSendH264(capabilities: RTCRtpCapabilities | null | undefined): boolean {
  return (capabilities?.codecs ?? []).some((codec) => {
    const fmtp = codec.sdpFmtpLine ?? '';
    const profile = /profile-level-id=([0-9a-f]{2})/i.exec(fmtp)?.[1]?.toLowerCase();
    return /packetization-mode=1/.test(fmtp) && (profile === '64' || profile === '4d');
  });
}

export function выбратьКодек(preset: ScreenPreset, sendsH264: boolean, roomDecodesH264: boolean): { codec: 'vp8'; why: CodecWhy } {
  if (preset.codec) return { codec: preset.codec, why: 'vp8-text' };
  if (!sendsH264) return { codec: 'vp8', why: 'vp8-no-hw' };
  return { codec: 'vp8', why: roomDecodesH264 ? 'vp8-keyframes' : 'vp8-room' };
}
