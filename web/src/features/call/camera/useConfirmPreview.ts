// The camera as the confirm dialog shows it before anything goes out: opened as the call's camera
// would be, ready once its first frame was presented, stopped when the dialog closes.
import { useEffect, useState } from 'react';
import { cameraEngine, type CamFacing } from '../../../store/voice';

export interface ConfirmPreview {
  stream: MediaStream | null;
  ready: boolean;
  waiting: boolean;
  failure: { text: string; noFrames: boolean } | null;
  size: { side: number; fps: number | null } | null;
  mirrored: boolean;
}

const FAILED = 'Не удалось включить камеру. Попробуйте ещё раз.';
const EMPTY: ConfirmPreview = { stream: null, ready: false, waiting: false, failure: null, size: null, mirrored: false };

export function useConfirmPreview(deviceId: string, facing: CamFacing, attempt: number): ConfirmPreview {
  // Each opening has its key; what an older one left behind reads as a fresh preview.
  const key = `${deviceId}|${facing}|${attempt}`;
  const [state, setState] = useState<ConfirmPreview & { key: string }>({ ...EMPTY, key });
  useEffect(() => {
    const engine = cameraEngine();
    let live = true;
    let track: MediaStreamTrack | null = null;
    const abort = new AbortController();
    const setPreview = (change: (now: ConfirmPreview) => ConfirmPreview) => setState((now) => ({ ...change(now.key === key ? now : EMPTY), key }));
    const fail = (error: unknown) => {
      if (!live) return;
      const name = error instanceof Error ? error.name : '';
      setPreview((now) => ({ ...now, ready: false, waiting: false, failure: { text: engine?.errorText(error) ?? FAILED, noFrames: name === 'CameraNoFramesError' } }));
    };
    if (!engine) void Promise.resolve().then(() => fail(new Error('camera engine not loaded')));
    else
      void engine
        .capturePreview(deviceId || undefined, facing, () => live)
        .then(async (opened) => {
          track = opened;
          const settings = opened.getSettings();
          const mirrored = (settings.facingMode ?? facing) === 'user';
          setPreview((now) => ({ ...now, stream: new MediaStream([opened]), mirrored }));
          await engine.verifyFrame(opened, { signal: abort.signal, onWaiting: (waiting) => live && setPreview((now) => ({ ...now, waiting })) });
          if (!live) return;
          const after = opened.getSettings();
          const side = Math.min(after.width ?? 0, after.height ?? 0);
          setPreview((now) => ({ ...now, ready: true, waiting: false, size: side > 0 ? { side, fps: after.frameRate ? Math.round(after.frameRate) : null } : null }));
        })
        .catch(fail);
    return () => {
      live = false;
      abort.abort(new DOMException('preview closed', 'AbortError'));
      track?.stop();
    };
  }, [deviceId, facing, key]);
  return state.key === key ? state : EMPTY;
}
