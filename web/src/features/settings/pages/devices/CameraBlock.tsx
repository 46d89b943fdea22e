// "Камера": the preview the user starts, the preview-before-camera switch and the camera list.
import { useEffect, useRef } from 'react';
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { permissionText, type PermissionState } from '../../../../services/refusals/captureRefusalTexts';
import { usePermissionState } from '../../../../kit/usePermissionState';
import { useVoice } from '../../../../store/voice';
import { Section } from '../parts';
import { labelled } from './audioDevices';
import { DeviceFlag } from './DeviceFlag';
import { DeviceSelect, shownDevice } from './DeviceSelect';
import { useCameraPreview } from './cameraPreview';

const LIGHT = 'Чёткость решает свет: в темноте камера шумит, и шум съедает почти всё качество.';

const previewFailureText = (error: string): string =>
  error === 'NotAllowedError' || error === 'SecurityError' ? permissionText('camera', 'denied') : 'Камеры не найдено. Подключите её — список обновится сам.';

function Preview({ deviceId }: { deviceId: string }) {
  const { state, start, stop } = useCameraPreview(deviceId);
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    if (video.current) video.current.srcObject = state.вид === 'ready' ? state.stream : null;
  }, [state]);
  return (
    <div className="cam-preview" aria-label="Предпросмотр камеры с выбранным фоном — так вас видят другие">
      {state.вид === 'ready' ? (
        <>
          <video ref={video} autoPlay muted playsInline data-mirrored="" />
          <span className="cam-preview-stats">{`${state.width}×${state.height} · ${state.fps} к/с`}</span>
          <button type="button" className="button" onClick={stop}>
            Остановить
          </button>
        </>
      ) : (
        <>
          <p className={state.вид === 'failed' ? 'set-hint warn' : 'set-hint'}>{state.вид === 'failed' ? previewFailureText(state.error) : 'Здесь будет видно, как вас увидят остальные'}</p>
          <button type="button" className="button" disabled={state.вид === 'waiting'} onClick={start}>
            Проверить видео
          </button>
        </>
      )}
    </div>
  );
}

function note(cameras: number, permission: PermissionState, anyListed: boolean): string {
  if (cameras > 0) return 'Смена устройства не прерывает разговор.';
  if (permission === 'denied') return permissionText('camera', 'denied');
  if (permission === 'prompt' || anyListed) return isDesktopShell() ? 'Нажмите «Проверить видео», чтобы проверить доступ к камере.' : 'Доступ к камере ещё не дан. Браузер спросит разрешение — нажмите «Разрешить».';
  return 'Камеры не найдено. Подключите её — список обновится сам.';
}

export function CameraBlock({ devices }: { devices: MediaDeviceInfo[] }) {
  const voice = useVoice();
  const permission = usePermissionState('camera');
  const cameras = labelled(devices, 'videoinput', 'Камера');
  const anyListed = devices.some((device) => device.kind === 'videoinput');
  const empty = permission === 'denied' ? 'Доступ запрещён' : permission === 'prompt' || anyListed ? 'Доступ ещё не дан' : 'Камеры не найдено';
  const value = shownDevice(cameras, voice.camDeviceId);
  return (
    <Section title="Камера">
      <Preview deviceId={value} />
      <DeviceFlag ask="cameraPreview" label="Показывать предпросмотр перед включением" desc="Перед включением камеры вы увидите себя и подтвердите." />
      <DeviceSelect label="Камера" devices={cameras} value={value} empty={empty} onChange={voice.setCamDevice} />
      <p className="set-hint">{`${note(cameras.length, permission, anyListed)} ${LIGHT}`}</p>
      {voice.camOn ? <p className="set-hint">Камера сейчас включена в разговоре. Проверка возьмёт устройство отдельно и при высокой нагрузке может облегчить маску в звонке, чтобы не рвать звук.</p> : null}
    </Section>
  );
}
