// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { reconcileCaptureEcho } from './captureEcho';
import { devicePairKey } from './echoPaths';
import { savePath } from './echoStore';

function capture(echo: boolean | undefined, deviceId = 'mic1') {
  const t = { readyState: 'live', getSettings: () => ({ deviceId, echoCancellation: echo }), getConstraints: () => ({ echoCancellation: { ideal: false } }) };
  return t as unknown as MediaStreamTrack;
}

function rig(captures: MediaStreamTrack[]) {
  let at = 0;
  const deps = {
    raw: () => captures[at],
    isCurrent: () => true,
    output: () => 'spk1',
    releaseRawHold: vi.fn(async () => undefined),
    restart: vi.fn(async () => void (at = Math.min(at + 1, captures.length - 1))),
    refreshAliases: vi.fn(async () => undefined),
  };
  return deps;
}

beforeEach(() => {
  localStorage.clear();
  savePath(devicePairKey('mic1', 'spk1'), 'echo');
});

describe('capture echo reconciliation', () => {
  it.each([
    ['applied as decided', 'echo', [capture(true)], 0],
    ['applied after one fresh capture', 'echo', [capture(false), capture(true)], 1],
    ['not reported, but asked for by the constraints', 'clean', [capture(undefined)], 0],
  ] as const)('stops once the capture follows the decision: %s', async (_name, verdict, captures, restarts) => {
    savePath(devicePairKey('mic1', 'spk1'), verdict);
    const deps = rig([...captures]);
    await reconcileCaptureEcho(deps);
    expect(deps.restart).toHaveBeenCalledTimes(restarts);
    expect(deps.releaseRawHold).toHaveBeenCalledTimes(restarts);
  });

  it('takes the capture again at most twice, then refuses with the text', async () => {
    const deps = rig([capture(false)]);
    await expect(reconcileCaptureEcho(deps)).rejects.toMatchObject({ name: 'NotReadableError', message: 'Эхоподавление не применилось к фактическому микрофону' });
    expect(deps.restart).toHaveBeenCalledTimes(2);
  });

  it('refuses an ended capture and a capture that changed while the aliases were read', async () => {
    const ended = rig([{ ...capture(true), readyState: 'ended' } as unknown as MediaStreamTrack]);
    await expect(reconcileCaptureEcho(ended)).rejects.toMatchObject({ message: 'Захват микрофона завершён' });
    const aliased = rig([capture(true, 'default')]);
    aliased.refreshAliases.mockImplementation(async () => void (aliased.raw = () => capture(true)));
    await expect(reconcileCaptureEcho(aliased)).rejects.toMatchObject({ name: 'AbortError', message: 'Захват микрофона сменился' });
  });

  it('leaves a pinned mode alone', async () => {
    localStorage.setItem('quoval_audio_ec', '1');
    const deps = rig([capture(false)]);
    await reconcileCaptureEcho(deps);
    expect(deps.restart).not.toHaveBeenCalled();
  });
});
