// The picker's cameras: listed when the tab opens; a pick turns the chosen camera on.
import { useEffect, useState } from 'react';
import { permissionText } from '../../../services/refusals/captureRefusalTexts';

type Listing = { cameras: MediaDeviceInfo[] } | { text: string } | null;

async function listCameras(): Promise<Listing> {
  try {
    const devices = (await navigator.mediaDevices.enumerateDevices()).filter((device) => device.kind === 'videoinput');
    if (devices.length === 0) return { text: 'Камер не нашлось. Подключите камеру — список обновится сам.' };
    if (devices.every((device) => device.deviceId === '')) return { text: `Доступ к камере не дан. ${permissionText('camera', 'denied')}` };
    return { cameras: devices };
  } catch {
    return { text: 'Не удалось спросить систему про камеры. Закройте окно и откройте снова.' };
  }
}

export function CameraTab({ onPick }: { onPick(deviceId: string): void }) {
  const [listing, setListing] = useState<Listing>(null);
  useEffect(() => {
    let live = true;
    void listCameras().then((next) => live && setListing(next));
    return () => {
      live = false;
    };
  }, []);
  if (listing === null) return null;
  if ('text' in listing) return <p className="ssp-empty">{listing.text}</p>;
  return (
    <>
      {listing.cameras.map((camera) => (
        <button key={camera.deviceId} type="button" className="ssp-tile ssp-camera" onClick={() => onPick(camera.deviceId)}>
          <span className="ssp-thumb ssp-thumb-empty" aria-hidden="true" />
          <span className="ssp-name">
            <span className="ssp-title">{camera.label || 'Камера'}</span>
          </span>
          <span className="ssp-hover" aria-hidden="true">
            Включить камеру
          </span>
        </button>
      ))}
    </>
  );
}
