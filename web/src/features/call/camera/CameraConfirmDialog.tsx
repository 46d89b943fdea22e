// "Так вас увидят": the camera shown to the user alone before it goes into the call; nothing is
// sent until "Показать", which waits for the preview to show the picture.
import './camera.css';
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { backgroundText, rememberAsk, storageKeepsAsks, useVoice } from '../../../store/voice';
import { openSettings } from '../../../store/view';
import { BackgroundPicker } from './BackgroundPicker';
import { useConfirmPreview } from './useConfirmPreview';

const NOT_REMEMBERED = 'Этот браузер не даёт нам это запомнить — после перезапуска спросим снова.';

function useCameras(ready: boolean): MediaDeviceInfo[] {
  const [cameras, setCameras] = useState<MediaDeviceInfo[]>([]);
  useEffect(() => {
    const devices = navigator.mediaDevices;
    const read = () => void devices?.enumerateDevices?.().then((all) => setCameras(all.filter((device) => device.kind === 'videoinput')), () => undefined);
    read();
    devices?.addEventListener?.('devicechange', read);
    return () => devices?.removeEventListener?.('devicechange', read);
  }, [ready]);
  return cameras;
}

export function CameraConfirmDialog() {
  const deviceId = useVoice((state) => state.camDeviceId);
  const facing = useVoice((state) => state.camFacing);
  const background = useVoice((state) => state.camBackground);
  const [attempt, setAttempt] = useState(0);
  const [dontAsk, setDontAsk] = useState(false);
  const preview = useConfirmPreview(deviceId, facing, attempt, background);
  // Ready only when the preview shows the very background chosen now.
  const readyNow = preview.ready && preview.failure === null && preview.readyFor === backgroundText(background);
  const preparing = preview.ready && !readyNow && preview.failure === null;
  const cameras = useCameras(preview.ready);
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    if (video.current) video.current.srcObject = preview.stream;
  }, [preview.stream]);
  const { confirmCam, cancelCam, setCamDevice } = useVoice.getState();
  const show = () => {
    if (!readyNow) return;
    // A refused write asks again next time, as the note under the box says.
    if (dontAsk) rememberAsk('cameraPreview', false);
    confirmCam();
  };
  const caption = preview.failure ? 'Предпросмотр не готов. Устраните причину и повторите.' : readyNow ? 'Пока вы не нажали «Показать», камера в комнату не идёт.' : preparing ? 'Готовим фон…' : 'Включаем камеру…';
  const maskLine = background.вид === 'нет' ? 'Без фона' : 'Точная маска';
  const footer = (
    <div className="camc-foot">
      <label className="camc-again">
        <input type="checkbox" checked={dontAsk} onChange={(event) => setDontAsk(event.target.checked)} /> Больше не спрашивать
      </label>
      {dontAsk && !storageKeepsAsks() ? <p className="camc-note">{NOT_REMEMBERED}</p> : null}
      <span className="camc-actions">
        <button type="button" className="button" onClick={cancelCam}>
          Отмена
        </button>
        <button type="button" className="button primary" disabled={!readyNow} onClick={show}>
          Показать
        </button>
      </span>
    </div>
  );
  return (
    <Modal title="Так вас увидят" безШапки className="camc" onClose={cancelCam} footer={footer}>
      <div className="camc-view" aria-label="Предпросмотр камеры с выбранным фоном — так вас видят другие">
        <video ref={video} autoPlay muted playsInline data-mirrored={preview.mirrored ? '' : undefined} />
        {preview.failure ? null : preview.waiting ? (
          <p className="camc-over">Ожидаем изображение с камеры…</p>
        ) : !readyNow ? (
          <p className="camc-over">
            {preparing ? 'Готовим фон…' : 'Включаем камеру…'}
            <span>камера ещё никому не видна</span>
          </p>
        ) : (
          <>
            <span className="sr-only">{`Камера готова. ${maskLine}.`}</span>
            <span className="camc-chips">
              <span>{preview.size ? `${preview.size.side}p · ${preview.size.fps ?? '—'} к/с` : '—'}</span>
            </span>
          </>
        )}
        {preview.failure ? (
          <div className="camc-failure" role="alert">
            <p>{preview.failure.text}</p>
            <span>
              {preview.failure.kind === 'background-unsupported' ? (
                <button type="button" className="button" onClick={() => useVoice.getState().setCamBackground({ вид: 'нет' })}>
                  Включить без фона
                </button>
              ) : null}
              {preview.failure.kind === 'no-frames' ? (
                <button
                  type="button"
                  className="button"
                  onClick={() => {
                    cancelCam();
                    openSettings('camera');
                  }}
                >
                  Выбрать камеру
                </button>
              ) : null}
              <button type="button" className="button" onClick={() => setAttempt((n) => n + 1)}>
                Повторить
              </button>
            </span>
          </div>
        ) : null}
      </div>
      <h3 className="camc-title">Так вас увидят</h3>
      <p className="camc-caption">{caption}</p>
      {cameras.length > 1 ? (
        <label className="camc-device">
          Камера
          <select value={deviceId} onChange={(event) => setCamDevice(event.target.value)}>
            {deviceId === '' ? <option value="">По умолчанию</option> : null}
            {cameras.map((camera, index) => (
              <option key={camera.deviceId} value={camera.deviceId}>
                {camera.label || `Камера ${index + 1}`}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <BackgroundPicker autoFocus heading="Фон" />
    </Modal>
  );
}
