// A switch kept on this device under its own key ("1"/"0"); a refused write leaves it as it was.
import { useState } from 'react';
import { Switch } from '../parts';
import { readDeviceKey } from './audioDevices';

export function DeviceFlag({ storageKey, label, desc }: { storageKey: string; label: string; desc: string }) {
  const [on, setOn] = useState(() => readDeviceKey(storageKey) !== '0');
  return (
    <Switch
      label={label}
      desc={desc}
      on={on}
      onToggle={(next) => {
        try {
          localStorage.setItem(storageKey, next ? '1' : '0');
        } catch {
          return;
        }
        setOn(next);
      }}
    />
  );
}
