// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');
// The SDK's browser shims may wrap the class when they load: the page's class is the one after that.
const PagePeerConnection = globalThis.RTCPeerConnection;

const handlers = (): RoomHandlers => ({
  onUpdate: () => undefined,
  onDropped: () => undefined,
  onDuplicate: () => undefined,
  onRemoved: () => undefined,
  onOutputRoute: () => undefined,
  onMicError: () => undefined,
  заблокирован: () => false,
  getMicBoost: () => null,
  onSourcePublished: () => undefined,
  onCaptureRetiring: () => undefined,
  onRecoveryRefused: () => undefined,
  onRegionClosed: () => undefined,
  onNativeLost: () => undefined,
  onDeviceMoved: () => undefined,
  onDeepFilterFallback: () => undefined,
  onMicProcDegraded: () => undefined,
  onDenoiseBypassed: () => undefined,
});

describe("the page's peer connection class", () => {
  it.each([
    ['the older closes first', [0, 1]],
    ['the newer closes first', [1, 0]],
  ])('is the page own again once two overlapping calls closed, %s', async (_name, order) => {
    const calls = [new VoiceConnection(handlers()), new VoiceConnection(handlers())];
    expect(globalThis.RTCPeerConnection).not.toBe(PagePeerConnection);
    for (const index of order) await calls[index].disconnect('switch');
    expect(globalThis.RTCPeerConnection).toBe(PagePeerConnection);
  });
});
