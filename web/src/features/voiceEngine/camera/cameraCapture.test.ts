import { describe, expect, it } from 'vitest';
import { cameraConstraints, ownedCameraCapture, withoutCameraDimensions } from './cameraCapture';

const named = (name: string) => Object.assign(new Error(name), { name });

describe('opening the camera', () => {
  it('a camera refusing 1280×720 opens at its own size with 30 fps still asked', async () => {
    const asked: MediaTrackConstraints[] = [];
    const constraints = cameraConstraints('cam-1');
    const opened = await ownedCameraCapture(
      async (bare) => {
        const wanted = bare ? withoutCameraDimensions(constraints) : constraints;
        asked.push(wanted);
        if (!bare) throw named('OverconstrainedError');
        return 'stream';
      },
      () => true,
      () => undefined,
    );
    expect(opened).toBe('stream');
    expect(asked[1]).toEqual({ frameRate: { ideal: 30 }, deviceId: { exact: 'cam-1' } });
  });

  it.each([
    ['another failure is not retried', () => true, named('NotReadableError'), 'NotReadableError', 1],
    ['a failure after the start lost becomes the cancellation', () => false, named('OverconstrainedError'), 'КамераОтменена', 1],
  ])('%s', async (_case, currentAfter, thrown, expected, opens) => {
    let count = 0;
    let current = true;
    const failure = await ownedCameraCapture(
      async () => {
        count += 1;
        current = currentAfter();
        throw thrown;
      },
      () => current,
      () => undefined,
      () => named('КамераОтменена'),
    ).catch((error: Error) => error.name);
    expect(failure).toBe(expected);
    expect(count).toBe(opens);
  });

  it('a capture that opens after the start lost is disposed of', async () => {
    let current = true;
    const disposed: string[] = [];
    const failure = await ownedCameraCapture(
      async () => {
        current = false;
        return 'stream';
      },
      () => current,
      (opened) => disposed.push(opened),
    ).catch((error: Error) => error.name);
    expect(failure).toBe('CameraCaptureCancelled');
    expect(disposed).toEqual(['stream']);
  });

  it('asks the chosen device exactly, else the facing', () => {
    expect(cameraConstraints(undefined, 'environment')).toMatchObject({ facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } });
    expect(cameraConstraints('cam-2', 'environment')).not.toHaveProperty('facingMode');
  });
});
