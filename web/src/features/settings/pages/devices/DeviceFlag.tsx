// A switch of whether the page asks first, kept on this device; a refused write leaves it as it was.
import { useState } from 'react';
import { askWanted, rememberAsk, type VoiceAsk } from '../../../../store/voice';
import { Switch } from '../parts';

export function DeviceFlag({ ask, label, desc }: { ask: VoiceAsk; label: string; desc: string }) {
  const [on, setOn] = useState(() => askWanted(ask));
  return (
    <Switch
      label={label}
      desc={desc}
      on={on}
      onToggle={(next) => {
        if (rememberAsk(ask, next)) setOn(next);
      }}
    />
  );
}
