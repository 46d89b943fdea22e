// The browser's permission for a device ("granted", "denied", "prompt"), following its changes;
// "unknown" where the browser cannot say.
import { useEffect, useState } from 'react';
import type { PermissionState } from '../services/refusals/captureRefusalTexts';

export function usePermissionState(name: 'camera' | 'microphone'): PermissionState {
  const [state, setState] = useState<PermissionState>('unknown');
  useEffect(() => {
    let live = true;
    let status: PermissionStatus | null = null;
    const update = () => {
      if (live && status) setState(status.state as PermissionState);
    };
    navigator.permissions
      ?.query({ name: name as PermissionName })
      .then((answer) => {
        status = answer;
        update();
        answer.addEventListener?.('change', update);
      })
      .catch(() => undefined);
    return () => {
      live = false;
      status?.removeEventListener?.('change', update);
    };
  }, [name]);
  return state;
}
