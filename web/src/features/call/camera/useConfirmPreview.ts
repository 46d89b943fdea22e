// The camera as the confirm dialog shows it before anything goes out: opened as the call's camera
// would be, ready once its first frame was presented, with the chosen background put on it by the
// same mask the call uses, and stopped when the dialog closes. It is ready for a background only
// once it shows that very background.
import { useEffect, useRef, useState } from 'react';
import { useSession } from '../../../services/session/useSession';
import { backgroundText, cameraEngine, type CamBackground, type CamFacing, type CamMaskPreview } from '../../../store/voice';

export type PreviewFailureKind = 'background-unsupported' | 'no-frames' | 'other';

export interface ConfirmPreview {
  stream: MediaStream | null;
  ready: boolean;
  /** The background (as stored text) the preview shows now, null before it shows any. */
  readyFor: string | null;
  waiting: boolean;
  failure: { text: string; kind: PreviewFailureKind } | null;
  size: { side: number; fps: number | null } | null;
  mirrored: boolean;
}

const FAILED = 'Не удалось включить камеру. Попробуйте ещё раз.';
export const BACKGROUND_UNSUPPORTED = 'Сохранённый фон недоступен в этом браузере или на этом устройстве. Можно включить камеру без фона — тогда будет видна ваша комната.';
const EMPTY: ConfirmPreview = { stream: null, ready: false, readyFor: null, waiting: false, failure: null, size: null, mirrored: false };

export function useConfirmPreview(deviceId: string, facing: CamFacing, attempt: number, background: CamBackground): ConfirmPreview {
  // Each opening has its key; what an older one left behind reads as a fresh preview.
  const key = `${deviceId}|${facing}|${attempt}`;
  const [state, setState] = useState<ConfirmPreview & { key: string }>({ ...EMPTY, key });
  const [camera, setCamera] = useState<{ key: string; track: MediaStreamTrack; mask: CamMaskPreview | null } | null>(null);
  const owner = useRef(() => useSession.getState().user?.steamId64 ?? null);
  useEffect(() => {
    const engine = cameraEngine();
    let live = true;
    let track: MediaStreamTrack | null = null;
    let mask: CamMaskPreview | null = null;
    const abort = new AbortController();
    const setPreview = (change: (now: ConfirmPreview) => ConfirmPreview) => setState((now) => ({ ...change(now.key === key ? now : EMPTY), key }));
    const fail = (error: unknown) => {
      if (!live) return;
      const name = error instanceof Error ? error.name : '';
      setPreview((now) => ({ ...now, ready: false, waiting: false, failure: { text: engine?.errorText(error) ?? FAILED, kind: name === 'CameraNoFramesError' ? 'no-frames' : 'other' } }));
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
          mask = engine.backgroundsSupported() ? engine.maskPreview(opened, owner.current) : null;
          setCamera({ key, track: opened, mask });
        })
        .catch(fail);
    return () => {
      live = false;
      abort.abort(new DOMException('preview closed', 'AbortError'));
      mask?.stop();
      track?.stop();
      setCamera(null);
    };
  }, [deviceId, facing, key]);

  // The background goes on the running preview, the newest choice winning.
  const wanted = backgroundText(background);
  useEffect(() => {
    if (!camera || camera.key !== key) return;
    let live = true;
    const update = (change: Partial<ConfirmPreview>) => live && setState((now) => (now.key === key ? { ...now, ...change } : now));
    update({ readyFor: null, failure: null });
    if (background.вид === 'нет') update({ stream: new MediaStream([camera.track]), readyFor: wanted });
    else if (!camera.mask) update({ failure: { text: BACKGROUND_UNSUPPORTED, kind: 'background-unsupported' } });
    else
      camera.mask.show(background).then(
        (processed) => update({ stream: new MediaStream([processed ?? camera.track]), readyFor: wanted }),
        (error: unknown) => update({ failure: { text: error instanceof Error ? error.message : FAILED, kind: 'other' } }),
      );
    return () => {
      live = false;
    };
  }, [camera, key, wanted, background]);
  return state.key === key ? state : EMPTY;
}
