// This computer's microphones and outputs as the voice page lists them: listed again on every device
// or permission change (the newest answer wins), and opened once with a microphone request.
import { useCallback, useEffect, useRef, useState } from 'react';
import { permissionText, type PermissionState } from '../../../../services/refusals/captureRefusalTexts';
import { noLabelledMicsText } from '../../../../services/refusals/deviceTexts';

export interface AudioDeviceList {
  devices: MediaDeviceInfo[];
  permission: PermissionState;
  busy: boolean;
  message: string | null;
  reveal(): void;
}

const LIST_FAILED = 'Не удалось получить список микрофонов. Проверьте подключение и попробуйте снова.';

const refusedByUser = (error: unknown) => error instanceof Error && (error.name === 'NotAllowedError' || error.name === 'SecurityError');

export function useAudioDevices(): AudioDeviceList {
  const [devices, setDevices] = useState<MediaDeviceInfo[]>([]);
  const [permission, setPermission] = useState<PermissionState>('unknown');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const listing = useRef(0);
  const asking = useRef(false);

  const relist = useCallback(async (): Promise<MediaDeviceInfo[] | null> => {
    listing.current += 1;
    const mine = listing.current;
    const all = await navigator.mediaDevices?.enumerateDevices?.().catch(() => null);
    if (!all || mine !== listing.current) return null;
    setDevices(all);
    return all;
  }, []);

  useEffect(() => {
    let live = true;
    const onChange = () => void relist();
    void relist();
    navigator.mediaDevices?.addEventListener?.('devicechange', onChange);
    let status: PermissionStatus | null = null;
    const onPermission = () => {
      if (!live || !status) return;
      setPermission(status.state as PermissionState);
      void relist();
    };
    navigator.permissions
      ?.query({ name: 'microphone' as PermissionName })
      .then((answer) => {
        if (!live) return;
        status = answer;
        setPermission(answer.state as PermissionState);
        answer.addEventListener?.('change', onPermission);
      })
      .catch(() => undefined);
    return () => {
      live = false;
      navigator.mediaDevices?.removeEventListener?.('devicechange', onChange);
      status?.removeEventListener?.('change', onPermission);
    };
  }, [relist]);

  const reveal = useCallback(() => {
    if (asking.current) return;
    asking.current = true;
    setBusy(true);
    void (async () => {
      try {
        const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
        for (const track of stream.getTracks()) track.stop();
        setPermission('granted');
        const all = await relist();
        setMessage(all && all.some((device) => device.kind === 'audioinput' && device.label !== '') ? null : noLabelledMicsText());
      } catch (error) {
        if (refusedByUser(error)) {
          setPermission('denied');
          setMessage(permissionText('microphone', 'denied'));
        } else setMessage(LIST_FAILED);
      } finally {
        asking.current = false;
        setBusy(false);
      }
    })();
  }, [relist]);

  return { devices, permission, busy, message, reveal };
}

export interface Listed {
  id: string;
  name: string;
}

/** The labelled devices of one kind; an empty label is named by its place in the list. */
export function labelled(devices: readonly MediaDeviceInfo[], kind: 'audioinput' | 'audiooutput' | 'videoinput', numbered: string): Listed[] {
  const ofKind = devices.filter((device) => device.kind === kind && device.deviceId !== '');
  if (!ofKind.some((device) => device.label !== '')) return [];
  return ofKind.map((device, index) => ({ id: device.deviceId, name: device.label || `${numbered} ${index + 1}` }));
}

/** Why the list shows no labelled microphones. */
export const listMessage = (list: AudioDeviceList): string => list.message ?? (list.permission === 'denied' ? permissionText('microphone', 'denied') : noLabelledMicsText());
